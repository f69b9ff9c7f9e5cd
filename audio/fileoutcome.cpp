/*
 * Builds FileOutcome values where a file ends and turns them to and from a QVariantMap. One table
 * pairs each status with its name, so toMap and fromMap use the same spellings.
 */
#include "audio/fileoutcome.h"

#include <array>
#include <utility>

namespace {

using Status = FileOutcome::Status;

const std::array<std::pair<Status, const char *>, 4> kStatusNames{{
    {Status::Converted, "converted"},
    {Status::Failed, "failed"},
    {Status::Cancelled, "cancelled"},
    {Status::Skipped, "skipped"},
}};

} // namespace

FileOutcome FileOutcome::ofConversion(int result, const ConvertReport &report)
{
    FileOutcome outcome;
    outcome.report = report;
    // kConverted and kCancelled keep the report as given; every other code, kInputNotOpened
    // included, counts as a failure.
    switch (result) {
    case kConverted:
        outcome.status = Status::Converted;
        return outcome;
    case kCancelled:
        outcome.status = Status::Cancelled;
        return outcome;
    default:
        outcome.status = Status::Failed;
        // A reason already in the report is kept; only an empty one is filled, so a failure from
        // this branch always carries text.
        if (outcome.report.reason.isEmpty())
            outcome.report.reason =
                result == kInputNotOpened
                    ? QStringLiteral("Cannot open the input: it is not an audio file that can be read.")
                    : QStringLiteral("The conversion failed for an unknown reason.");
        return outcome;
    }
}

FileOutcome FileOutcome::failed(const QString &reason)
{
    FileOutcome outcome;
    outcome.status = Status::Failed;
    outcome.report.reason = reason;
    return outcome;
}

FileOutcome FileOutcome::cancelled()
{
    FileOutcome outcome;
    outcome.status = Status::Cancelled;
    return outcome;
}

QVariantMap FileOutcome::toMap() const
{
    QString name;
    // A status missing from the table would leave the name empty, and fromMap would then reject
    // the map.
    for (const auto &[value, text] : kStatusNames) {
        if (value == status)
            name = QLatin1String(text);
    }
    return {{QStringLiteral("status"), name},
            {QStringLiteral("reason"), report.reason},
            {QStringLiteral("report"), report.toMap()}};
}

bool FileOutcome::fromMap(const QVariantMap &map, FileOutcome *outcome, QString *error)
{
    const QString name = map.value(QStringLiteral("status")).toString();
    for (const auto &[value, text] : kStatusNames) {
        if (name == QLatin1String(text)) {
            outcome->status = value;
            // Only "status" and "report" are read; the top-level "reason" that toMap writes is not
            // read back.
            outcome->report = ConvertReport::fromMap(map.value(QStringLiteral("report")).toMap());
            return true;
        }
    }
    *error = QStringLiteral("unknown status \"%1\"").arg(name.left(40));
    return false;
}
