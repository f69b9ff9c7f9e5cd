// Many conversions in a row through one worker process: what each file costs it must
// be given back, or a long batch would run it out of descriptors or memory.

#include "tests/sandbox/workerrun.h"
#include "tests/support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int openDescriptors(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

// Resident memory in KiB, from /proc/<pid>/status.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TstWorkerEndurance : public QObject
{
    Q_OBJECT
private slots:
    void manySmallConversionsLeakNothing();
};

// Catches a descriptor or memory kept per file in the worker (the process that stays),
// on the paths of converted and of failed files.
void TstWorkerEndurance::manySmallConversionsLeakNothing()
{
    const int files = qEnvironmentVariableIsSet("VTC_ENDURANCE_FILES")
        ? qEnvironmentVariableIntValue("VTC_ENDURANCE_FILES") : 10000;
    const int warmUp = qMin(200, files / 10);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("tiny.wav"));
    QCOMPARE(makeTone(input, Tone{44100, 2, 16, QString(), 0.01}), QString());
    const QString garbage = dir.filePath(QStringLiteral("garbage.wav"));
    {
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ConvertParams params;
    params.sampleRate = 22050;
    params.channels = 1;
    params.bitsPerSample = 16;
    params.outputPath = dir.filePath(QStringLiteral("out.wav"));

    // AddressSanitizer holds freed memory back (its quarantine) to catch late uses, which
    // looks like growth; without it, its builds show real growth as plain ones do.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=0"));
    WorkerRun worker(QStringLiteral(VTC_WORKER), env, true);
    const qint64 pid = worker.process.processId();
    int descriptorsAfterWarmUp = 0;
    qint64 memoryAfterWarmUp = 0;
    int failed = 0;
    for (int i = 0; i < files; ++i) {
        // Every 50th file is not audio: the failure path must give back what it took too.
        const bool bad = i % 50 == 49;
        params.inputPath = bad ? garbage : input;
        QVERIFY(worker.send(encodeConvertRequest(params)));
        const WorkerEvent done = worker.waitFor(WorkerEvent::Done);
        QCOMPARE(done.kind, WorkerEvent::Done);
        QVERIFY2(done.outcome.converted() != bad, qPrintable(QStringLiteral("file %1: %2").arg(i).arg(done.outcome.reason())));
        failed += bad;
        if (i + 1 == warmUp) {
            descriptorsAfterWarmUp = openDescriptors(pid);
            memoryAfterWarmUp = residentKiB(pid);
        }
    }
    const int descriptors = openDescriptors(pid);
    const qint64 memory = residentKiB(pid);
    qInfo("%d files (%d not audio): descriptors %d -> %d, resident %lld -> %lld KiB", files, failed,
          descriptorsAfterWarmUp, descriptors, memoryAfterWarmUp, memory);
    QCOMPARE(descriptors, descriptorsAfterWarmUp);
    // Allocators keep some slack; growth per file would show as megabytes over the run.
    QVERIFY2(memory - memoryAfterWarmUp < 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(memory - memoryAfterWarmUp)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);   // inputs and the output
}

QTEST_GUILESS_MAIN(TstWorkerEndurance)
#include "tst_workerendurance.moc"
