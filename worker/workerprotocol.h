#pragma once

#include "audio/convertparams.h"
#include "audio/fileoutcome.h"

#include <QByteArray>
#include <QString>

// The worker process and its supervisor talk in lines of compact JSON, one message a line:
// requests on the worker's standard input, events on its standard output.

struct WorkerRequest
{
    enum Kind { Invalid, Convert, Probe };
    Kind kind = Invalid;
    ConvertParams params;   // Convert
    QString path;           // Probe
    QString error;          // Invalid: why the line was not understood
};

struct WorkerEvent
{
    enum Kind { Invalid, Temporary, Progress, Done, Probed };
    Kind kind = Invalid;
    QString path;           // Temporary: the temporary file the worker is about to write
    double fraction = 0;    // Progress
    FileOutcome outcome;    // Done
    bool ok = false;        // Probed
    AudioFormat format;     // Probed
    QString error;          // Probed: why not; Invalid: why the line was not understood
};

QByteArray encodeConvertRequest(const ConvertParams &params);
QByteArray encodeProbeRequest(const QString &path);
WorkerRequest decodeRequest(const QByteArray &line);

QByteArray encodeTemporaryEvent(const QString &path);
QByteArray encodeProgressEvent(double fraction);
QByteArray encodeDoneEvent(const FileOutcome &outcome);
QByteArray encodeProbedEvent(bool ok, const AudioFormat &format, const QString &error);
WorkerEvent decodeEvent(const QByteArray &line);
