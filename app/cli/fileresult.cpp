#include "app/cli/fileresult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString statusName(FileResult::Status status)
{
    switch (status) {
    case FileResult::Converted: return QStringLiteral("converted");
    case FileResult::Failed: return QStringLiteral("failed");
    case FileResult::Cancelled: return QStringLiteral("cancelled");
    case FileResult::Skipped: return QStringLiteral("skipped");
    }
    return {};
}

QStringList warningsOf(const FileResult &result)
{
    QStringList warnings;
    if (result.status == FileResult::Converted && result.report.clippedSamples > 0)
        warnings.append(QStringLiteral("%1 samples clipped").arg(result.report.clippedSamples));
    return warnings;
}

QByteArray jsonLine(const FileResult &result)
{
    QJsonObject o;
    o.insert(QStringLiteral("input"), result.input);
    o.insert(QStringLiteral("output"), result.output);
    o.insert(QStringLiteral("status"), statusName(result.status));
    o.insert(QStringLiteral("reason"), result.reason);
    o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warningsOf(result)));
    const AudioFormat &in = result.report.input;
    if (result.status == FileResult::Converted && in.channels > 0) {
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
    o.insert(QStringLiteral("clippedSamples"), double(result.report.clippedSamples));
    o.insert(QStringLiteral("dithered"), result.report.dithered);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray textLine(const FileResult &result)
{
    QString line = statusName(result.status) + QStringLiteral(": ") + result.input;
    switch (result.status) {
    case FileResult::Converted:
        line += QStringLiteral(" -> ") + result.output;
        for (const QString &w : warningsOf(result))
            line += QStringLiteral(" (") + w + QLatin1Char(')');
        break;
    case FileResult::Failed:
    case FileResult::Skipped:
        line += QStringLiteral(": ") + result.reason;
        break;
    case FileResult::Cancelled:
        break;
    }
    return line.toLocal8Bit() + '\n';
}
