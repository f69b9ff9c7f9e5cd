#pragma once

#include "audio/convertparams.h"
#include "audio/fileconverter.h"
#include "audio/fileoutcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The worker process and its supervisor talk in lines of compact JSON, one message a line:
// requests on the worker's standard input, events on its standard output.

// The most files one probe-many request may carry, and about the most bytes of their paths
// (a sender splits longer lists into several requests).
constexpr int kMaxProbeBatchFiles = 256;
constexpr int kMaxProbeBatchBytes = 4 << 20;

struct WorkerRequest
{
    enum Kind { Invalid, Convert, Probe, ProbeMany };
    Kind kind = Invalid;
    ConvertParams params;   // Convert
    QString path;           // Probe
    QStringList paths;      // ProbeMany: 1 to kMaxProbeBatchFiles paths
    QString error;          // Invalid: why the line was not understood
};

struct WorkerEvent
{
    enum Kind { Invalid, Temporary, Progress, Done, Probed, ProbedMany };
    Kind kind = Invalid;
    QString path;           // Temporary: the temporary file the worker is about to write
    double fraction = 0;    // Progress
    FileOutcome outcome;    // Done
    bool ok = false;        // Probed
    AudioFormat format;     // Probed
    QString error;          // Probed: why not; Invalid: why the line was not understood
    QVector<ProbeResult> results;   // ProbedMany: one per path of the request, in its order
};

QByteArray encodeConvertRequest(const ConvertParams &params);
QByteArray encodeProbeRequest(const QString &path);
QByteArray encodeProbeManyRequest(const QStringList &paths);
WorkerRequest decodeRequest(const QByteArray &line);

QByteArray encodeTemporaryEvent(const QString &path);
QByteArray encodeProgressEvent(double fraction);
QByteArray encodeDoneEvent(const FileOutcome &outcome);
QByteArray encodeProbedEvent(bool ok, const AudioFormat &format, const QString &error);
QByteArray encodeProbedManyEvent(const QVector<ProbeResult> &results);
WorkerEvent decodeEvent(const QByteArray &line);
