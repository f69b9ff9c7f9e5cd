#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a conversion that wrote its output still has to tell the user: the input ended
// before the length its header declares, or held data that could not be decoded.
// declaredFrames is 0 when the header gives no length; decodeError is the decoder's
// complaint about data it skipped, empty when none; decoderWarnings are sentences already.
QStringList conversionWarnings(quint64 declaredFrames, quint64 convertedFrames,
                               const QString &decodeError, const QStringList &decoderWarnings);
