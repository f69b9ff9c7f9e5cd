/*
 * Turns a FileResult into one output line, either as compact JSON or as text for a person. Both
 * forms share statusName and warningsOf.
 */
#include "app/cli/fileresult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString statusName(FileOutcome::Status status)
{
    switch (status) {
    case FileOutcome::Status::Converted: return QStringLiteral("converted");
    case FileOutcome::Status::Failed: return QStringLiteral("failed");
    case FileOutcome::Status::Cancelled: return QStringLiteral("cancelled");
    case FileOutcome::Status::Skipped: return QStringLiteral("skipped");
    }
    // Reached only for a value outside the four named statuses, which then gets an empty name.
    return {};
}

FileOutcome skippedOutcome(const QString &reason)
{
    FileOutcome outcome;
    outcome.status = FileOutcome::Status::Skipped;
    outcome.report.reason = reason;
    return outcome;
}

QStringList warningsOf(const FileResult &result)
{
    QStringList warnings;
    // Only a converted file with at least one clipped sample gets a warning.
    if (result.outcome.converted() && result.outcome.report.clippedSamples > 0)
        warnings.append(QStringLiteral("%1 samples clipped").arg(result.outcome.report.clippedSamples));
    return warnings;
}

QByteArray jsonLine(const FileResult &result)
{
    QJsonObject o;
    o.insert(QStringLiteral("input"), result.input);
    o.insert(QStringLiteral("output"), result.output);
    o.insert(QStringLiteral("status"), statusName(result.outcome.status));
    // A converted file gets an empty reason; every other status carries its outcome's reason.
    o.insert(QStringLiteral("reason"), result.outcome.converted() ? QString() : result.outcome.reason());
    o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warningsOf(result)));
    const AudioFormat &in = result.outcome.report.input;
    // The input format is written only for a converted file whose report has a channel count;
    // otherwise it is null. A negative duration also becomes null.
    if (result.outcome.converted() && in.channels > 0) {
        QJsonObject format;
        format.insert(QStringLiteral("fileType"), in.fileType);
        format.insert(QStringLiteral("encoding"), in.encoding);
        format.insert(QStringLiteral("sampleRate"), in.sampleRate);
        format.insert(QStringLiteral("channels"), int(in.channels));
        format.insert(QStringLiteral("bitsPerSample"), int(in.bitsPerSample));
        format.insert(QStringLiteral("durationSeconds"),
                      in.durationSeconds >= 0 ? QJsonValue(in.durationSeconds) : QJsonValue());
        o.insert(QStringLiteral("inputFormat"), format);
    } else {
        o.insert(QStringLiteral("inputFormat"), QJsonValue());
    }
    // Counts of samples stay exact in a double up to 2^53.
    o.insert(QStringLiteral("clippedSamples"), double(result.outcome.report.clippedSamples));
    o.insert(QStringLiteral("dithered"), result.outcome.report.dithered);
    // Compact form stays on one line, so each result is exactly one JSON object per line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray textLine(const FileResult &result)
{
    // For example "converted: a.flac -> a.wav (3 samples clipped)". Failed and skipped lines add
    // the reason, and cancelled lines end after the input.
    QString line = statusName(result.outcome.status) + QStringLiteral(": ") + result.input;
    switch (result.outcome.status) {
    case FileOutcome::Status::Converted:
        line += QStringLiteral(" -> ") + result.output;
        for (const QString &w : warningsOf(result))
            line += QStringLiteral(" (") + w + QLatin1Char(')');
        break;
    case FileOutcome::Status::Failed:
    case FileOutcome::Status::Skipped:
        line += QStringLiteral(": ") + result.outcome.reason();
        break;
    case FileOutcome::Status::Cancelled:
        break;
    }
    // Encoded in the local 8-bit encoding for the terminal or pipe reading it.
    return line.toLocal8Bit() + '\n';
}
