/*
 * Gathers the warnings for a written output in a fixed order: the short-input sentence, then the
 * decode error wrapped in a sentence, then the decoder's own sentences unchanged.
 */
#include "audio/conversionwarnings.h"

#include <QLocale>

QStringList conversionWarnings(quint64 declaredFrames, quint64 convertedFrames,
                               const QString &decodeError, const QStringList &decoderWarnings)
{
    const QLocale english(QLocale::English);
    QStringList warnings;
    // A declared count of 0 never warns; counts use English digit grouping, e.g. 1,200 of 4,800
    // frames.
    if (declaredFrames > 0 && convertedFrames < declaredFrames)
        warnings << QStringLiteral("The input ends early: %1 of %2 frames were converted.")
                        .arg(english.toString(convertedFrames), english.toString(declaredFrames));
    if (!decodeError.isEmpty())
        warnings << QStringLiteral("Part of the input could not be decoded (%1); the rest was converted.")
                        .arg(decodeError);
    warnings << decoderWarnings;
    return warnings;
}
