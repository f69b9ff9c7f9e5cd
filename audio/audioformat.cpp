/*
 * Converts an AudioFormat to and from a QVariantMap with one key per field, so the worker pipe and
 * the window share a single set of key names.
 */
#include "audio/audioformat.h"

QVariantMap AudioFormat::toMap() const
{
    // These keys must match the ones fromMap reads; "rate" and "bits" differ from the field names.
    return {
        {QStringLiteral("rate"), sampleRate},
        {QStringLiteral("channels"), channels},
        {QStringLiteral("bits"), bitsPerSample},
        {QStringLiteral("encoding"), encoding},
        {QStringLiteral("fileType"), fileType},
        {QStringLiteral("viaFfmpeg"), viaFfmpeg},
        {QStringLiteral("lengthSamples"), lengthSamples},
        {QStringLiteral("durationSeconds"), durationSeconds},
    };
}

AudioFormat AudioFormat::fromMap(const QVariantMap &map)
{
    AudioFormat f;
    // A missing key keeps the struct's default: durationSeconds stays -1 (unknown) and
    // lengthSamples stays 0, while encoding and fileType become empty strings.
    f.sampleRate = map.value(QStringLiteral("rate"), f.sampleRate).toDouble();
    f.channels = map.value(QStringLiteral("channels"), f.channels).toUInt();
    f.bitsPerSample = map.value(QStringLiteral("bits"), f.bitsPerSample).toUInt();
    f.encoding = map.value(QStringLiteral("encoding")).toString();
    f.fileType = map.value(QStringLiteral("fileType")).toString();
    f.viaFfmpeg = map.value(QStringLiteral("viaFfmpeg"), f.viaFfmpeg).toBool();
    f.lengthSamples = map.value(QStringLiteral("lengthSamples"), f.lengthSamples).toULongLong();
    f.durationSeconds = map.value(QStringLiteral("durationSeconds"), f.durationSeconds).toDouble();
    return f;
}
