#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// The parameters of one file's conversion.
struct ConvertParams
{
    quint8 channels = 0;        // channel count of the output
    quint32 sampleRate = 0;     // sample rate of the output, Hz
    quint8 bitsPerSample = 0;   // bits per sample of the output: 8, 16, 24 or 32
    quint32 extraValue = 0;     // carried from the command, only logged
    QString inputPath;
    QString outputPath;
};
Q_DECLARE_METATYPE(ConvertParams)
