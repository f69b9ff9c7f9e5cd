// The supervisor of worker processes: a worker that crashes, hangs or is cancelled costs
// only its file, leaves no temporary file behind, and is replaced for the next file.

#include "worker/workerclient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

class TestWorkerClient : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    const QString fakeWorker = QStringLiteral(VTC_FAKE_WORKER);

    using Status = FileOutcome::Status;

    ConvertParams params(const QString &name)
    {
        ConvertParams p;
        p.sampleRate = 8000;
        p.channels = 1;
        p.bitsPerSample = 16;
        p.inputPath = dir.filePath(name);
        p.outputPath = dir.filePath(name + "-out.wav");
        return p;
    }

private slots:
    // One worker serves file after file; it is replaced after a failure.
    void reusesWorkerAndReplacesItAfterACrash()
    {
        WorkerClient client(fakeWorker, 5000);
        const FileOutcome first = client.convertFile(params("pid1"), {});
        const FileOutcome second = client.convertFile(params("pid2"), {});
        QCOMPARE(first.status, Status::Converted);
        QCOMPARE(second.status, Status::Converted);
        QCOMPARE(first.reason(), second.reason());

        const FileOutcome crashed = client.convertFile(params("crash"), {});
        QCOMPARE(crashed.status, Status::Failed);
        QVERIFY2(crashed.reason().contains("the decoder crashed"), qPrintable(crashed.reason()));

        const FileOutcome after = client.convertFile(params("pid3"), {});
        QCOMPARE(after.status, Status::Converted);
        QVERIFY(after.reason() != first.reason());
    }

    // A worker that dies or stalls in a batch of probes is replaced, and the batch's files
    // are asked again one by one: only the file to blame fails, the others keep their own
    // answers, in order.
    void workerLostInABatchCostsOnlyItsFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::addRow("crashes") << "crash" << "the decoder crashed";
        QTest::addRow("hangs") << "hang" << "stopped responding";
    }
    void workerLostInABatchCostsOnlyItsFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        WorkerClient client(fakeWorker, 1000);
        const QStringList paths{dir.filePath("a"), dir.filePath("bb"), dir.filePath(name), dir.filePath("dddd")};
        const QVector<ProbeResult> results = client.probeMany(paths, {});
        QCOMPARE(results.size(), paths.size());
        QVERIFY(!results[2].ok);
        QVERIFY2(results[2].error.contains(reason), qPrintable(results[2].error));
        for (const int i : {0, 1, 3}) {
            QVERIFY2(results[i].ok, qPrintable(results[i].error));
            QCOMPARE(results[i].format.sampleRate, 1000.0 * QFileInfo(paths[i]).fileName().size());
        }
    }

    // A silent worker is killed after the stall timeout and its temporary file removed.
    void stalledWorkerIsKilled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("hangs before writing") << "hang";
        QTest::addRow("hangs with a temporary file") << "tmp";
    }
    void stalledWorkerIsKilled()
    {
        QFETCH(QString, name);
        WorkerClient client(fakeWorker, 400);
        QElapsedTimer timer;
        timer.start();
        const FileOutcome stalled = client.convertFile(params(name), {});
        QCOMPARE(stalled.status, Status::Failed);
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY2(stalled.reason().contains("stopped responding"), qPrintable(stalled.reason()));
        QVERIFY(!QFileInfo::exists(params(name).outputPath + ".part"));
        QVERIFY(!QFileInfo::exists(params(name).outputPath));
        QCOMPARE(client.convertFile(params("ok"), {}).status, Status::Converted);
    }

    // Cancel ends the worker at once, whatever it is doing, and leaves nothing behind.
    void cancelEndsTheWorkerAtOnce()
    {
        WorkerClient client(fakeWorker, 60000);
        std::atomic_bool cancel{false};
        ConvertControl control;
        control.cancel = &cancel;
        std::thread canceller([&] {
            QThread::msleep(300);
            cancel = true;
        });
        QElapsedTimer timer;
        timer.start();
        const FileOutcome outcome = client.convertFile(params("tmp-cancel"), control);
        canceller.join();
        QCOMPARE(outcome.status, Status::Cancelled);
        QVERIFY(timer.elapsed() < 1500);
        QVERIFY(!QFileInfo::exists(params("tmp-cancel").outputPath + ".part"));
    }

    void forwardsProgress()
    {
        WorkerClient client(fakeWorker, 5000);
        QList<double> fractions;
        ConvertControl control;
        control.progress = [&](double f) { fractions << f; };
        QCOMPARE(client.convertFile(params("late"), control).status, Status::Converted);
        QVERIFY(!fractions.isEmpty());
        QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    }

    // A worker that answers with a line the protocol does not know is not believed: the
    // file fails, the worker is replaced, and the next file converts.
    void malformedAnswerFailsTheFile()
    {
        WorkerClient client(fakeWorker, 5000);
        const FileOutcome outcome = client.convertFile(params("garbage"), {});
        QCOMPARE(outcome.status, Status::Failed);
        QVERIFY2(outcome.reason().contains("answered something unexpected"), qPrintable(outcome.reason()));
        QCOMPARE(client.convertFile(params("ok"), {}).status, Status::Converted);
    }

    void missingWorkerProgram()
    {
        WorkerClient client(dir.filePath("no-such-worker"), 5000);
        const FileOutcome outcome = client.convertFile(params("ok"), {});
        QCOMPARE(outcome.status, Status::Failed);
        QVERIFY2(outcome.reason().contains("Cannot start the converter program"), qPrintable(outcome.reason()));
    }
};

QTEST_GUILESS_MAIN(TestWorkerClient)
#include "tst_workerclient.moc"
