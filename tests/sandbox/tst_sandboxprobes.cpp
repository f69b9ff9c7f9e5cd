// Header probes many files at a time: one confined child reads a whole batch, each file
// still gets its own answer in request order, and a file that crashes the decoder costs
// only its own answer.

#include "tests/sandbox/workerrun.h"
#include "tests/support/audiofixtures.h"
#include "worker/workerclient.h"
#include "worker/workerprotocol.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a command-line tool prints for the file, trimmed; empty when it fails.
QString toolSays(const QString &program, const QStringList &args)
{
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The format the reference tools read: soxi for what sox reads, ffprobe for the rest
// (which has no bits per sample to compare: 0).
struct Expected
{
    double rate = 0;
    unsigned channels = 0;
    unsigned bits = 0;
};

Expected referenceFormat(const QString &path, bool viaFfprobe)
{
    Expected e;
    if (viaFfprobe) {
        const QStringList fields = toolSays(QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=sample_rate,channels",
             "-of", "csv=p=0", path}).split(',');
        e.rate = fields.value(0).toDouble();
        e.channels = fields.value(1).toUInt();
        return e;
    }
    e.rate = toolSays(QStringLiteral("soxi"), {"-r", path}).toDouble();
    e.channels = toolSays(QStringLiteral("soxi"), {"-c", path}).toUInt();
    e.bits = toolSays(QStringLiteral("soxi"), {"-p", path}).toUInt();
    return e;
}

} // namespace

class TstSandboxProbes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachFileGetsItsOwnAnswer_data();
    void eachFileGetsItsOwnAnswer();
    void batchChildCanWriteNone();
    void oneChildReadsAWholeBatch();
    void clientKeepsOrderAcrossRequests();

private:
    QString file(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList batch;
    QVector<ProbeResult> answers;
    QString batchLog;
};

void TstSandboxProbes::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(makeTone(file("good.wav"), Tone{44100, 2, 16, QString(), 0.2}), QString());
    QCOMPARE(makeTone(file("tone.flac"), Tone{48000, 1, 24, QString(), 0.2}), QString());
    QCOMPARE(makeTone(file("tone.aiff"), Tone{22050, 2, 8, QString(), 0.2}), QString());
    // A valid WAV file: only its name makes the test worker's child crash.
    QCOMPARE(makeTone(file("crash-the-decoder.wav"), Tone{16000, 1, 16, QString(), 0.2}), QString());
    QCOMPARE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=32000:duration=0.3",
                        "-ac", "1", "-c:a", "aac", file("song.m4a")}), QString());
    QFile text(file("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are not the sounds you are looking for.\n");
    text.close();

    // The crashing file sits between others, so that an answer moved by one place shows.
    batch = QStringList{file("good.wav"), file("tone.flac"), file("crash-the-decoder.wav"), file("notes.txt"),
                        file("missing.wav"), file("tone.aiff"), file("song.m4a")};
    WorkerRun worker(QStringLiteral(VTC_ESCAPE_PROBE_WORKER));
    QVERIFY(worker.send(encodeProbeManyRequest(batch)));
    const WorkerEvent event = worker.waitFor(WorkerEvent::ProbedMany);
    QCOMPARE(event.kind, WorkerEvent::ProbedMany);
    QCOMPARE(event.results.size(), batch.size());
    answers = event.results;
    batchLog = worker.errorOutput();
}

void TstSandboxProbes::eachFileGetsItsOwnAnswer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("viaFfprobe");
    QTest::addColumn<QString>("errorSays");
    QTest::newRow("WAV, libsox's own reader") << "good.wav" << true << false << QString();
    QTest::newRow("FLAC, after the worker loads libsox's plug-ins") << "tone.flac" << true << false << QString();
    QTest::newRow("AIFF") << "tone.aiff" << true << false << QString();
    QTest::newRow("AAC in MP4, after the worker loads FFmpeg") << "song.m4a" << true << true << QString();
    QTest::newRow("a file whose decoder crashes") << "crash-the-decoder.wav" << false << false << "crashed";
    QTest::newRow("a text file") << "notes.txt" << false << false << QString();
    QTest::newRow("a missing file") << "missing.wav" << false << false << "does not exist";
}

void TstSandboxProbes::eachFileGetsItsOwnAnswer()
{
    QFETCH(QString, name);
    QFETCH(bool, readable);
    QFETCH(bool, viaFfprobe);
    QFETCH(QString, errorSays);
    const int index = batch.indexOf(file(name));
    QVERIFY(index >= 0);
    const ProbeResult &answer = answers.value(index);
    QCOMPARE(answer.ok, readable);
    if (!readable) {
        QVERIFY(!answer.error.isEmpty());
        QVERIFY2(answer.error.contains(errorSays), qPrintable(answer.error));
        return;
    }
    QCOMPARE(answer.error, QString());
    const Expected expected = referenceFormat(file(name), viaFfprobe);
    QVERIFY(expected.rate > 0);
    QCOMPARE(answer.format.sampleRate, expected.rate);
    QCOMPARE(answer.format.channels, expected.channels);
    if (!viaFfprobe)
        QCOMPARE(answer.format.bitsPerSample, expected.bits);
}

// The batch's child may read its files but write none of them, nor anything else.
void TstSandboxProbes::batchChildCanWriteNone()
{
    QVERIFY2(!batchLog.contains(QStringLiteral("ALLOWED")), qPrintable(batchLog));
    QVERIFY2(batchLog.count(QStringLiteral("escape write into its input: refused")) >= batch.size() - 1,
             qPrintable(batchLog));
    QVERIFY(batchLog.contains(QStringLiteral("escape read /etc/passwd: refused")));
}

// Catches a worker that still forks a child per file: 40 WAV files take one child (each
// child of the test worker tries to read /etc/passwd once).
void TstSandboxProbes::oneChildReadsAWholeBatch()
{
    QStringList wavs;
    for (int i = 0; i < 40; ++i)
        wavs << file("good.wav");
    WorkerRun worker(QStringLiteral(VTC_ESCAPE_PROBE_WORKER));
    QVERIFY(worker.send(encodeProbeManyRequest(wavs)));
    const WorkerEvent event = worker.waitFor(WorkerEvent::ProbedMany);
    QCOMPARE(event.results.size(), wavs.size());
    for (const ProbeResult &answer : event.results)
        QVERIFY2(answer.ok, qPrintable(answer.error));
    QCOMPARE(worker.errorOutput().count(QStringLiteral("escape read /etc/passwd")), 1);
}

// More paths than one request carries: the client splits them and the answers still line
// up with the paths.
void TstSandboxProbes::clientKeepsOrderAcrossRequests()
{
    const QStringList kinds{file("good.wav"), file("tone.aiff"), file("missing.wav"), file("tone.flac")};
    QStringList paths;
    for (int i = 0; i < 2 * kMaxProbeBatchFiles + 37; ++i)
        paths << kinds.at((i * 7 / 3) % kinds.size());
    WorkerClient client(QStringLiteral(VTC_WORKER));
    const QVector<ProbeResult> results = client.probeMany(paths, ConvertControl());
    QCOMPARE(results.size(), paths.size());
    const QVector<double> rates{44100, 22050, 0, 48000};
    for (int i = 0; i < paths.size(); ++i) {
        const double rate = rates.at(kinds.indexOf(paths.at(i)));
        QVERIFY2(results[i].format.sampleRate == rate, qPrintable(QString::number(i)));
        QCOMPARE(results[i].ok, rate > 0);
    }
}

QTEST_GUILESS_MAIN(TstSandboxProbes)
#include "tst_sandboxprobes.moc"
