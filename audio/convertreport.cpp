#include "audio/convertreport.h"

QVariantMap AudioFormat::toMap() const
{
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

QVariantMap ConvertReport::toMap() const
{
    return {
        {QStringLiteral("reason"), reason},
        {QStringLiteral("outputPath"), outputPath},
        {QStringLiteral("clippedSamples"), clippedSamples},
        {QStringLiteral("dithered"), dithered},
        {QStringLiteral("input"), input.toMap()},
        {QStringLiteral("warnings"), warnings},
    };
}

ConvertReport ConvertReport::fromMap(const QVariantMap &map)
{
    ConvertReport r;
    r.reason = map.value(QStringLiteral("reason")).toString();
    r.outputPath = map.value(QStringLiteral("outputPath")).toString();
    r.clippedSamples = map.value(QStringLiteral("clippedSamples"), r.clippedSamples).toULongLong();
    r.dithered = map.value(QStringLiteral("dithered"), r.dithered).toBool();
    r.input = AudioFormat::fromMap(map.value(QStringLiteral("input")).toMap());
    r.warnings = map.value(QStringLiteral("warnings")).toStringList();
    return r;
}
