#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// An audio file's own format, as its header declares it (nothing decoded).
struct AudioFormat
{
    double sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;   // the precision of the samples
    QString encoding;             // e.g. "signed integer PCM", "FLAC", "AAC"
    QString fileType;             // e.g. "wav", "flac"; "MP4" for FFmpeg's containers,
                                  // empty for a bare stream such as an MP3 file
    bool viaFfmpeg = false;       // decoded by FFmpeg: encoding and fileType read as "AAC in MP4"
    quint64 lengthSamples = 0;    // samples over all channels; 0 when unknown
    double durationSeconds = -1;  // -1 when unknown

    // The one naming of its fields, for the worker pipe and for the window.
    QVariantMap toMap() const;
    static AudioFormat fromMap(const QVariantMap &map);
};
