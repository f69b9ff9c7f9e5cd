#pragma once

#include "audio/convertreport.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// How one file of a batch ended. Made once, where the file ends (the converter, or the
// batch for a file it refuses or never starts), and passed unchanged to the bridge, which
// alone turns it into the window's signals.
struct FileOutcome
{
    enum class Status { Converted, Failed, Cancelled, Skipped };

    Status status = Status::Failed;
    ConvertReport report;   // the reason when not converted; output, clipping, dither, input format

    bool converted() const { return status == Status::Converted; }
    const QString &reason() const { return report.reason; }

    // The outcome of an in-process conversion from its result code and report. A failure
    // without a reason gets one: no file fails silently.
    static FileOutcome ofConversion(int result, const ConvertReport &report);
    static FileOutcome failed(const QString &reason);
    static FileOutcome cancelled();

    // The outcome's one encoding, for the worker pipe and for the window:
    // { status: "converted" | "failed" | "cancelled" | "skipped", reason, report }.
    QVariantMap toMap() const;
    // False, with *error set, when the map does not hold an outcome.
    static bool fromMap(const QVariantMap &map, FileOutcome *outcome, QString *error);
};
Q_DECLARE_METATYPE(FileOutcome)
