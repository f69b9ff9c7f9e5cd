#include "core/core.h"

#include "audio/openinput.h"
#include "core/audiofiles.h"
#include "worker/workerclient.h"
#include "worker/workerprotocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

Core::Core(QObject *parent)
    : Core(workerFactory(defaultWorkerPath()), std::clamp(QThread::idealThreadCount(), 1, 8), parent)
{
}

Core::Core(ConverterFactory factory, int parallelism, QObject *parent)
    : QObject(parent), factory(factory), runner(factory, parallelism)
{
    // One thread: batches run strictly one after another in arrival order. The probers
    // are workers of their own, so conversions keep theirs while headers are read.
    batchPool.setMaxThreadCount(1);
    probePool.setMaxThreadCount(kProbeThreads);
    listPool.setMaxThreadCount(1);
    qRegisterMetaType<FileOutcome>();
    // The runner reports from its threads; these connections queue its signals to this
    // object's thread, where they go out in the order they were emitted.
    connect(&runner, &BatchRunner::sgWait, this, &Core::sgWait);
    connect(&runner, &BatchRunner::sgCommandFailed, this, &Core::sgCommandFailed);
    connect(&runner, &BatchRunner::sgResampStarted, this, &Core::sgResampStarted);
    connect(&runner, &BatchRunner::sgProgress, this, &Core::sgProgress);
    connect(&runner, &BatchRunner::sgFileEnded, this, &Core::sgFileEnded);
    connect(&runner, &BatchRunner::sgFileOutcome, this, &Core::sgFileOutcome);
}

Core::~Core()
{
    closing = true;
    for (const auto &flag : cancelFlags)
        flag->store(true);
    batchPool.waitForDone();
    probePool.clear();
    probePool.waitForDone();
    listPool.waitForDone();
    // The probers and the runner's converters end their worker processes as they go.
    for (auto &prober : probers)
        prober.reset();
}

ConverterFactory Core::workerFactory(const QString &workerPath, int stallTimeoutMs)
{
    return [workerPath, stallTimeoutMs]() -> std::unique_ptr<FileConverter> {
        return std::make_unique<WorkerClient>(workerPath, stallTimeoutMs);
    };
}

QString Core::defaultWorkerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vesk-tarnel-worker");
}

void Core::slConvert(QString command)
{
    enqueue(splitCommand(command));
}

void Core::slConvertFields(QStringList fields)
{
    enqueue(fields);
}

void Core::enqueue(const QStringList &fields)
{
    cancelFlags.erase(std::remove_if(cancelFlags.begin(), cancelFlags.end(),
                                     [](const auto &flag) { return flag.use_count() == 1; }),
                      cancelFlags.end());
    auto cancel = std::make_shared<std::atomic_bool>(closing.load());
    cancelFlags.push_back(cancel);
    batchPool.start([this, fields, cancel] { runner.run(fields, *cancel); });
}

void Core::slCancel()
{
    for (const auto &flag : cancelFlags)
        flag->store(true);
}

void Core::slReadFormat(QString fileName)
{
    QMutexLocker locker(&probeMutex);
    probeQueue << fileName;
    // A second thread only once the queue holds more than a batch for the first.
    for (int slot = 0; slot < kProbeThreads; ++slot) {
        if (!proberBusy[slot]) {
            proberBusy[slot] = true;
            probePool.start([this, slot] { drainProbeQueue(slot); });
            return;
        }
        if (probeQueue.size() <= kMaxProbeBatchFiles)
            return;
    }
}

void Core::drainProbeQueue(int slot)
{
    if (!probers[slot])
        probers[slot] = factory();
    for (;;) {
        QStringList batch;
        quint64 ticket = 0;
        {
            QMutexLocker locker(&probeMutex);
            if (probeQueue.isEmpty() || closing) {
                probeQueue.clear();
                proberBusy[slot] = false;
                return;
            }
            batch = probeQueue.mid(0, kMaxProbeBatchFiles);
            probeQueue.erase(probeQueue.begin(), probeQueue.begin() + batch.size());
            ticket = batchesTaken++;
        }
        readFormats(*probers[slot], batch, ticket);
    }
}

void Core::readFormats(FileConverter &prober, const QStringList &fileNames, quint64 ticket)
{
    // Unsafe names are refused here, before anything reads them.
    QVector<QString> errors(fileNames.size());
    QStringList paths;
    for (int i = 0; i < fileNames.size(); ++i) {
        errors[i] = unsafeInputReason(fileNames.at(i));
        if (errors[i].isEmpty())
            paths << QFileInfo(fileNames.at(i)).absoluteFilePath();
    }
    ConvertControl control;
    control.cancel = &closing;
    const QVector<ProbeResult> results = paths.isEmpty() ? QVector<ProbeResult>() : prober.probeMany(paths, control);
    {
        // The batch taken before this one answers first. Only the holder of the turn
        // emits, so it does without the lock (a listener may ask for more formats).
        QMutexLocker locker(&probeMutex);
        while (batchesAnswered != ticket)
            probeTurn.wait(&probeMutex);
    }
    int next = 0;
    for (int i = 0; i < fileNames.size(); ++i) {
        ProbeResult result;
        if (errors[i].isEmpty())
            result = results.value(next++);
        else
            result.error = errors[i];
        if (result.ok)
            result.error.clear();
        else if (result.error.isEmpty())
            result.error = QStringLiteral("Not an audio file that can be read.");
        emit sgFormatRead(fileNames.at(i), result.ok ? result.format.toMap() : QVariantMap(), result.error);
    }
    QMutexLocker locker(&probeMutex);
    ++batchesAnswered;
    probeTurn.wakeAll();
}

void Core::slListFolder(QString folder)
{
    listPool.start([this, folder] {
        emit sgFolderListed(folder, listAudioFiles(folder, readableExtensions()));
    });
}
