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
    // One thread each: batches run strictly one after another in arrival order, and the
    // prober converts nothing while it reads headers.
    batchPool.setMaxThreadCount(1);
    probePool.setMaxThreadCount(1);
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
    // The prober and the runner's converters end their worker processes as they go.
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
    if (probeDraining)
        return;
    probeDraining = true;
    probePool.start([this] { drainProbeQueue(); });
}

void Core::drainProbeQueue()
{
    for (;;) {
        QStringList batch;
        {
            QMutexLocker locker(&probeMutex);
            if (probeQueue.isEmpty() || closing) {
                probeQueue.clear();
                probeDraining = false;
                return;
            }
            batch = probeQueue.mid(0, kMaxProbeBatchFiles);
            probeQueue.erase(probeQueue.begin(), probeQueue.begin() + batch.size());
        }
        readFormats(batch);
    }
}

void Core::readFormats(const QStringList &fileNames)
{
    if (!prober)
        prober = factory();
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
    const QVector<ProbeResult> results = paths.isEmpty() ? QVector<ProbeResult>() : prober->probeMany(paths, control);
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
}

void Core::slListFolder(QString folder)
{
    listPool.start([this, folder] {
        emit sgFolderListed(folder, listAudioFiles(folder, readableExtensions()));
    });
}
