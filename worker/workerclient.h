#pragma once

#include "audio/fileconverter.h"
#include "worker/linebuffer.h"
#include "worker/workerprotocol.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Converts files in a separate worker process, so that a decoder that crashes, hangs or
// runs out of memory costs only the file it was reading. One worker serves many files in
// a row and is replaced after a failure. Used by one thread at a time.
class WorkerClient : public FileConverter
{
    Q_OBJECT
public:
    // workerPath: the worker executable; stallTimeoutMs: how long the worker may stay
    // silent (no progress) before it is taken for hung and killed.
    explicit WorkerClient(const QString &workerPath, int stallTimeoutMs = 20000,
                          QObject *parent = nullptr);
    ~WorkerClient() override;

    FileOutcome convertFile(const ConvertParams &params, const ConvertControl &control) override;
    bool probe(const QString &path, AudioFormat *format, QString *error,
               const ConvertControl &control) override;
    // Sends the paths in requests of up to kMaxProbeBatchFiles files each, and answers in
    // order. When the worker itself dies or stalls on a batch, that batch's files are
    // probed again one request each, so that only the file to blame gets the failure.
    QVector<ProbeResult> probeMany(const QStringList &paths, const ConvertControl &control) override;

private:
    // What waiting for the worker's next line gave.
    enum class Wait { Event, Cancelled, Stalled, Died };

    bool ensureStarted(QString *error);
    bool send(const QByteArray &line);
    // Waits for the next event line from the worker, watching the cancel flag and the
    // stall timeout.
    Wait nextEvent(QByteArray *line, const ConvertControl &control);
    // One probe-many request and its answer; false with *error when none came.
    bool probeBatch(const QStringList &paths, QVector<ProbeResult> *results, QString *error,
                    const ConvertControl &control);
    // Sends a request and waits for its answer of the kind wanted, passing over progress;
    // false with *error when the worker stalled, died or answered something else.
    bool ask(const QByteArray &request, WorkerEvent::Kind wanted, WorkerEvent *answer,
             QString *error, const ConvertControl &control);
    // Kills the worker, reads what it still said (a temporary file's name) and reaps it.
    void stop();
    QString deathReason();

    QString workerPath;
    int stallTimeoutMs;
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    LineBuffer pending;
    QString temporaryFile;
    int exitStatus = 0;
};
