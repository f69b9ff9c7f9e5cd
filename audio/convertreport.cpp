/*
 * Turns a report into a map keyed by its field names and back again, so that it can cross the
 * worker pipe; the input format nests inside as a map of its own.
 */
#include "audio/convertreport.h"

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
    // A missing key keeps the field's default of 0 or false instead of taking a converted null.
    r.clippedSamples = map.value(QStringLiteral("clippedSamples"), r.clippedSamples).toULongLong();
    r.dithered = map.value(QStringLiteral("dithered"), r.dithered).toBool();
    r.input = AudioFormat::fromMap(map.value(QStringLiteral("input")).toMap());
    r.warnings = map.value(QStringLiteral("warnings")).toStringList();
    return r;
}
