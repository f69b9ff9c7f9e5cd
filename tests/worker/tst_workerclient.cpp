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
        ConvertReport first, second, crashed, after;
        QCOMPARE(client.convert(params("pid1"), &first, {}), int(kConverted));
        QCOMPARE(client.convert(params("pid2"), &second, {}), int(kConverted));
        QCOMPARE(first.reason, second.reason);

        QCOMPARE(client.convert(params("crash"), &crashed, {}), int(kFailed));
        QVERIFY2(crashed.reason.contains("the decoder crashed"), qPrintable(crashed.reason));

        QCOMPARE(client.convert(params("pid3"), &after, {}), int(kConverted));
        QVERIFY(after.reason != first.reason);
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
        ConvertReport report;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client.convert(params(name), &report, {}), int(kFailed));
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY2(report.reason.contains("stopped responding"), qPrintable(report.reason));
        QVERIFY(!QFileInfo::exists(params(name).outputPath + ".part"));
        QVERIFY(!QFileInfo::exists(params(name).outputPath));
        QCOMPARE(client.convert(params("ok"), &report, {}), int(kConverted));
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
        ConvertReport report;
        const int result = client.convert(params("tmp-cancel"), &report, control);
        canceller.join();
        QCOMPARE(result, int(kCancelled));
        QVERIFY(timer.elapsed() < 1500);
        QVERIFY(!QFileInfo::exists(params("tmp-cancel").outputPath + ".part"));
    }

    void forwardsProgress()
    {
        WorkerClient client(fakeWorker, 5000);
        QList<double> fractions;
        ConvertControl control;
        control.progress = [&](double f) { fractions << f; };
        ConvertReport report;
        QCOMPARE(client.convert(params("late"), &report, control), int(kConverted));
        QVERIFY(!fractions.isEmpty());
        QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    }

    void missingWorkerProgram()
    {
        WorkerClient client(dir.filePath("no-such-worker"), 5000);
        ConvertReport report;
        QCOMPARE(client.convert(params("ok"), &report, {}), int(kFailed));
        QVERIFY2(report.reason.contains("Cannot start the converter program"), qPrintable(report.reason));
    }
};

QTEST_GUILESS_MAIN(TestWorkerClient)
#include "tst_workerclient.moc"
