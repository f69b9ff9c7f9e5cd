#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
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

    QVariantMap toMap() const;
    static AudioFormat fromMap(const QVariantMap &map);
};

// The outcome of one file's conversion, beside convert()'s result code.
struct ConvertReport
{
    QString reason;               // why the file did not convert, for the user; empty on success
    QString outputPath;           // where the output went
    quint64 clippedSamples = 0;   // samples that libsox clipped in the chain
    bool dithered = false;        // whether dither was added before the output
    AudioFormat input;            // the input's own format
    QStringList warnings;         // what the user should know about a converted file
                                  // (the input ended early, damaged data skipped); empty when clean

    QVariantMap toMap() const;
    static ConvertReport fromMap(const QVariantMap &map);
};
Q_DECLARE_METATYPE(ConvertReport)

// Result codes of a conversion. Callers treat exactly kConverted as success.
enum ConvertResult : int {
    kConverted = 1,         // a complete output file was written
    kFailed = 0,            // failed after the input opened; ConvertReport::reason says why
    kInputNotOpened = -1,   // the input did not open
    kCancelled = -2,        // stopped by a cancel request; nothing written
};
