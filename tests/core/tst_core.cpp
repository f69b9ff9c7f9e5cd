// The controller seen through the bridge's signals, with a stand-in converter: the order of
// a batch's reports, refused commands, queued batches, cancel and shutdown.

#include "bridge/data.h"
#include "core/core.h"
#include "tests/support/scriptedconverter.h"
#include "worker/workerprotocol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every report of the bridge, in arrival order, as "signal:file".
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(Data *data)
    {
        connect(data, &Data::sgWait, this, [this](bool w) { events << (w ? "wait:true" : "wait:false"); });
        connect(data, &Data::sgResampReady, this, [this](const QString &f) { events << "ready:" + name(f); });
        connect(data, &Data::sgResampFailed, this, [this](const QString &f, const QString &r) {
            events << "failed:" + name(f);
            reasons << r;
        });
        connect(data, &Data::sgResampCancelled, this, [this](const QString &f) { events << "cancelled:" + name(f); });
        connect(data, &Data::sgCommandFailed, this, [this](const QString &r) {
            events << "commandFailed";
            reasons << r;
        });
    }
    static QString name(const QString &path) { return path.section('/', -1); }
    int count(const QString &event) const { return events.count(event); }
    QStringList events;
    QStringList reasons;
};

// What the probers of one test were handed, batch by batch, and how many probed at once.
struct ProbeLog
{
    QMutex mutex;
    QVector<QStringList> batches;
    int active = 0;
    int maxActive = 0;
};

// A prober that reads each file's "format" from its name ("<rate>.wav" has that rate) and
// logs the batches it was handed; the first batch takes a while, so that more requests
// queue up meanwhile and a later batch is done first.
class NamedRateProber : public ScriptedConverter
{
    Q_OBJECT
public:
    NamedRateProber(std::shared_ptr<ConverterLog> log, std::shared_ptr<ProbeLog> probes)
        : ScriptedConverter(std::move(log)), probes(std::move(probes)) {}

    QVector<ProbeResult> probeMany(const QStringList &paths, const ConvertControl &control) override
    {
        bool first = false;
        {
            QMutexLocker locker(&probes->mutex);
            first = probes->batches.isEmpty();
            probes->batches.append(paths);
            probes->maxActive = std::max(probes->maxActive, ++probes->active);
        }
        if (first)
            QThread::msleep(300);
        const QVector<ProbeResult> results = FileConverter::probeMany(paths, control);
        QMutexLocker locker(&probes->mutex);
        --probes->active;
        return results;
    }
    bool probe(const QString &path, AudioFormat *format, QString *error, const ConvertControl &) override
    {
        format->sampleRate = QFileInfo(path).baseName().toDouble();
        *error = format->sampleRate > 0 ? QString() : QStringLiteral("no rate in the name");
        return format->sampleRate > 0;
    }

private:
    std::shared_ptr<ProbeLog> probes;
};

} // namespace

class TestCore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString input(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!QFileInfo::exists(path))
            f.open(QIODevice::WriteOnly);
        return path;
    }

    QStringList command(const QStringList &names, const QString &suffix = "-out")
    {
        QStringList fields{"$DoConvert", "44100", "2", "16", "0", "", suffix};
        for (const QString &n : names)
            fields << input(n);
        return fields;
    }

    static bool waitForEnds(const Recorder &rec, int ends, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return rec.count("wait:false") >= ends; }, ms);
    }

private slots:
    // Each file's outcome arrives between the batch's sgWait(true) and sgWait(false), in
    // command order, even when a later file finishes first on another converter.
    void reportsInCommandOrder_data()
    {
        QTest::addColumn<int>("parallelism");
        QTest::addRow("one converter") << 1;
        QTest::addRow("three converters") << 3;
    }
    void reportsInCommandOrder()
    {
        QFETCH(int, parallelism);
        auto log = std::make_shared<ConverterLog>();
        Core core(scriptedFactory(log), parallelism);
        Data data(&core, QUrl());
        Recorder rec(&data);
        QSignalSpy reports(&data, &Data::sgResampReport);

        data.doConvertFields(command({"a-late.wav", "b-fail.wav", "c.wav", "d-late.flac"}));
        QVERIFY(waitForEnds(rec, 1));
        QCOMPARE(rec.events, (QStringList{"wait:true", "ready:a-late.wav", "failed:b-fail.wav",
                                          "ready:c.wav", "ready:d-late.flac", "wait:false"}));
        QCOMPARE(rec.reasons, QStringList{"scripted failure of b-fail.wav"});
        QCOMPARE(reports.count(), 3);
        QCOMPARE(reports.first().at(1).toMap().value("outputPath").toString(), dir.filePath("a-late-out.wav"));
        QVERIFY(log->maxActive <= parallelism);
    }

    // A file that ends early is shown as ended at once (sgFileFinished), while the per-file
    // signals keep command order; catches a finished file left "converting" until a longer
    // file listed before it ends.
    void endedFilesAreToldAtOnce()
    {
        auto log = std::make_shared<ConverterLog>();
        Core core(scriptedFactory(log), 2);
        Data data(&core, QUrl());
        Recorder rec(&data);
        connect(&data, &Data::sgFileFinished, &rec, [&rec](const QString &f, const QVariantMap &outcome) {
            rec.events << "finished:" + Recorder::name(f) + ":" + outcome.value("status").toString();
            if (!outcome.value("reason").toString().isEmpty())
                rec.reasons << outcome.value("reason").toString();
        });

        data.doConvertFields(command({"a-late.wav", "b-fail.wav"}));
        QVERIFY(waitForEnds(rec, 1));
        QCOMPARE(rec.events, (QStringList{"wait:true", "finished:b-fail.wav:failed", "finished:a-late.wav:converted",
                                          "ready:a-late.wav", "failed:b-fail.wav", "wait:false"}));
        QCOMPARE(rec.reasons, (QStringList{"scripted failure of b-fail.wav", "scripted failure of b-fail.wav"}));
    }

    // A refused command is answered and closed: the window never waits forever.
    void refusedCommandIsClosed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reasonPart");
        QTest::addRow("empty") << "" << "empty";
        QTest::addRow("malformed word") << "DoConvert,44100" << "$DoConvert";
        QTest::addRow("rate out of range") << "$DoConvert,1000000,2,16,0,,,a.wav" << "sample rate 1000000";
        QTest::addRow("unsupported bits") << "$DoConvert,44100,2,20,0,,,a.wav" << "bit depth 20";
    }
    void refusedCommandIsClosed()
    {
        QFETCH(QString, command);
        QFETCH(QString, reasonPart);
        auto log = std::make_shared<ConverterLog>();
        Core core(scriptedFactory(log), 1);
        Data data(&core, QUrl());
        Recorder rec(&data);
        data.doConvert(command);
        QVERIFY(waitForEnds(rec, 1));
        QCOMPARE(rec.events, (QStringList{"wait:true", "commandFailed", "wait:false"}));
        QVERIFY2(rec.reasons.first().contains(reasonPart), qPrintable(rec.reasons.first()));
        QCOMPARE(log->calls.load(), 0);
    }

    // Files that must not be converted are reported failed and never reach the converter.
    void unsafeFilesNeverReachTheConverter()
    {
        auto log = std::make_shared<ConverterLog>();
        Core core(scriptedFactory(log), 2);
        Data data(&core, QUrl());
        Recorder rec(&data);
        QStringList fields = command({"x.wav"}, "");   // x.wav beside itself: in place
        fields << "|touch " + dir.filePath("pwned") << dir.filePath("missing.wav") << input("y.flac");
        data.doConvertFields(fields);
        QVERIFY(waitForEnds(rec, 1));
        QCOMPARE(rec.events, (QStringList{"wait:true", "failed:x.wav", "failed:pwned", "failed:missing.wav",
                                          "ready:y.flac", "wait:false"}));
        QCOMPARE(log->calls.load(), 1);
        QVERIFY(!QFileInfo::exists(dir.filePath("pwned")));
    }

    // Requests that pile up while a batch is probed go to the probers together, at most
    // kMaxProbeBatchFiles at a time, two batches at once; each file still gets its own
    // answer, in request order even when a later batch is done first, and an unsafe name
    // is answered without reaching a prober.
    void formatsAreReadInBatchesInRequestOrder()
    {
        auto probes = std::make_shared<ProbeLog>();
        auto log = std::make_shared<ConverterLog>();
        Core core([log, probes] { return std::make_unique<NamedRateProber>(log, probes); }, 1);
        QSignalSpy read(&core, &Core::sgFormatRead);
        QStringList asked;
        for (int i = 1; i <= 600; ++i) {
            asked << input(QStringLiteral("%1.wav").arg(8000 + i));
            if (i % 200 == 0)
                asked << "|touch " + dir.filePath("pwned");
        }
        for (const QString &name : asked)
            core.slReadFormat(name);
        QVERIFY(QTest::qWaitFor([&] { return read.count() == asked.size(); }, 10000));
        for (int i = 0; i < asked.size(); ++i) {
            QCOMPARE(read.at(i).at(0).toString(), asked.at(i));
            const double rate = read.at(i).at(1).toMap().value("rate").toDouble();
            if (asked.at(i).startsWith('|')) {
                QCOMPARE(rate, 0.0);
                QVERIFY(!read.at(i).at(2).toString().isEmpty());
            } else {
                QCOMPARE(rate, QFileInfo(asked.at(i)).baseName().toDouble());
                QCOMPARE(read.at(i).at(2).toString(), QString());
            }
        }
        QMutexLocker locker(&probes->mutex);
        QStringList probed;
        for (const QStringList &batch : probes->batches) {
            QVERIFY(batch.size() <= kMaxProbeBatchFiles);
            probed << batch;
        }
        QCOMPARE(probed.size(), 600);
        QVERIFY(!probed.join('\n').contains('|'));
        QVERIFY2(probes->batches.size() <= 6, qPrintable(QString::number(probes->batches.size())));
        QCOMPARE(probes->maxActive, 2);
        QVERIFY(!QFileInfo::exists(dir.filePath("pwned")));
    }

    // A command that arrives during a batch waits for it and gets its own pair of waits.
    void secondCommandIsQueued()
    {
        auto log = std::make_shared<ConverterLog>();
        Core core(scriptedFactory(log), 1);
        Data data(&core, QUrl());
        Recorder rec(&data);
        data.doConvertFields(command({"q1-late.wav", "q2-late.wav"}));
        data.doConvert(command({"q3.wav"}).join(','));
        QVERIFY(waitForEnds(rec, 2));
        QCOMPARE(rec.events, (QStringList{"wait:true", "ready:q1-late.wav", "ready:q2-late.wav", "wait:false",
                                          "wait:true", "ready:q3.wav", "wait:false"}));
        QCOMPARE(log->maxActive.load(), 1);
    }

    // Cancel stops the running file at once and reports it and every later file cancelled.
    void cancelStopsTheBatch()
    {
        auto log = std::make_shared<ConverterLog>();
        Core core(scriptedFactory(log), 1);
        Data data(&core, QUrl());
        Recorder rec(&data);
        QSignalSpy progress(&data, &Data::sgProgress);
        data.doConvertFields(command({"c1.wav", "c2-slow.wav", "c3.wav"}));
        QVERIFY(QTest::qWaitFor([&] { return progress.count() > 0; }, 5000));
        QCOMPARE(progress.first().at(0).toString(), dir.filePath("c2-slow.wav"));
        QElapsedTimer timer;
        timer.start();
        data.doCancel();
        QVERIFY(waitForEnds(rec, 1));
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(rec.events, (QStringList{"wait:true", "ready:c1.wav", "cancelled:c2-slow.wav",
                                          "cancelled:c3.wav", "wait:false"}));
    }

    // Destroying the controller during a batch stops it and waits: no batch outlives it.
    void destructionDuringBatch()
    {
        auto log = std::make_shared<ConverterLog>();
        QElapsedTimer timer;
        {
            Core core(scriptedFactory(log), 2);
            core.slConvertFields(command({"d1-slow.wav", "d2-slow.wav", "d3-slow.wav"}));
            core.slConvertFields(command({"d4-slow.wav"}));
            QVERIFY(QTest::qWaitFor([&] { return log->active.load() == 2; }, 5000));
            timer.start();
        }
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(log->active.load(), 0);
        QCOMPARE(log->calls.load(), 2);   // the queued command never started a file
    }
};

QTEST_MAIN(TestCore)
#include "tst_core.moc"
