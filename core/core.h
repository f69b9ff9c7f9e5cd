#pragma once

#include "core/batchrunner.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QWaitCondition>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <vector>

// The controller. Receives conversion commands, runs each as a batch off the GUI thread,
// one batch after another in arrival order, and reports through its signals. Also reads
// file formats and lists folders for the window, off the GUI thread.
class Core : public QObject
{
    Q_OBJECT
public:
    // Converts in worker processes ("vesk-tarnel-worker" beside the executable), as many
    // at once as the machine has cores.
    explicit Core(QObject *parent = nullptr);
    // Converts through converters made by the factory, up to `parallelism` at once.
    Core(ConverterFactory factory, int parallelism, QObject *parent = nullptr);
    // Cancels queued and running batches and waits for them: nothing outlives the Core.
    ~Core() override;

    static ConverterFactory workerFactory(const QString &workerPath, int stallTimeoutMs = 20000);
    static QString defaultWorkerPath();

public slots:
    void slConvert(QString command);
    void slConvertFields(QStringList fields);
    // Stops the running batch at once and every queued one; their files are reported cancelled.
    void slCancel();
    // Queues the file; a probe thread reads the headers of all files queued by then (up to
    // a batch's limit) in one batch and answers each with sgFormatRead. Two probe threads,
    // each with its own prober, read two batches at once; their answers still go out in
    // the order the files were asked for.
    void slReadFormat(QString fileName);
    void slListFolder(QString folder);

signals:
    // The batch runner's reports, relayed: the runner emits them on its worker threads, Core
    // on its own thread, so that every listener (a lambda or a QSignalSpy without a context
    // object too) runs on the GUI thread, in the order the runner emitted them.
    void sgWait(bool wait);
    void sgCommandFailed(QString reason);
    void sgResampStarted(QString fileName);
    void sgProgress(QString fileName, double fraction);
    // A file's outcome as soon as it has ended, in the order files end.
    void sgFileEnded(QString fileName, FileOutcome outcome);
    // Every file's outcome exactly once, in command order, between the batch's sgWait(true)
    // and sgWait(false).
    void sgFileOutcome(QString fileName, FileOutcome outcome);
    void sgFormatRead(QString fileName, QVariantMap format, QString error);
    void sgFolderListed(QString folder, QStringList files);

private:
    void enqueue(const QStringList &fields);
    // A probe thread's loop: takes batches from probeQueue until it is empty.
    void drainProbeQueue(int slot);
    void readFormats(FileConverter &prober, const QStringList &fileNames, quint64 ticket);

    static constexpr int kProbeThreads = 2;

    ConverterFactory factory;
    BatchRunner runner;                      // used on batchPool's one thread only
    std::unique_ptr<FileConverter> probers[kProbeThreads];   // each used by one probe thread at a time
    std::vector<std::shared_ptr<std::atomic_bool>> cancelFlags;   // GUI thread only
    QMutex probeMutex;                       // guards the probe fields below
    QWaitCondition probeTurn;                // a batch's answers have gone out
    QStringList probeQueue;
    bool proberBusy[kProbeThreads] = {};
    quint64 batchesTaken = 0;                // tickets: batches answer in the order taken
    quint64 batchesAnswered = 0;
    std::atomic_bool closing{false};
    QThreadPool batchPool;
    QThreadPool probePool;
    QThreadPool listPool;
};
