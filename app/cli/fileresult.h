#pragma once

#include "audio/fileoutcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// One input file of a command-line run and how it ended.
struct FileResult
{
    QString input;         // as the user gave it
    QString output;        // where the output went, or would have gone, named like the input
    FileOutcome outcome;   // status, reason, and for a converted file its report
};

QString statusName(FileOutcome::Status status);

// A file not converted because its output is already complete.
FileOutcome skippedOutcome(const QString &reason);

// Short notes the user should see beside a converted file (e.g. clipped samples).
QStringList warningsOf(const FileResult &result);

// One line of JSON (with its newline): input, output, status, reason, warnings,
// inputFormat (null when unknown), clippedSamples, dithered.
QByteArray jsonLine(const FileResult &result);

// One line of plain text (with its newline) for a person reading the results.
QByteArray textLine(const FileResult &result);
