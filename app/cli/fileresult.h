#pragma once

#include "audio/convertreport.h"

#include <QByteArray>
#include <QString>

// The outcome of one input file of a command-line run.
struct FileResult
{
    enum Status { Converted, Failed, Cancelled, Skipped };

    QString input;          // as the user gave it
    QString output;         // where the output went, or would have gone
    Status status = Failed;
    QString reason;         // why it failed or was skipped; empty when converted
    ConvertReport report;   // for a converted file: the input's format, clipping, dither
};

QString statusName(FileResult::Status status);

// Short notes the user should see beside a converted file (e.g. clipped samples).
QStringList warningsOf(const FileResult &result);

// One line of JSON (with its newline): input, output, status, reason, warnings,
// inputFormat (null when unknown), clippedSamples, dithered.
QByteArray jsonLine(const FileResult &result);

// One line of plain text (with its newline) for a person reading the results.
QByteArray textLine(const FileResult &result);
