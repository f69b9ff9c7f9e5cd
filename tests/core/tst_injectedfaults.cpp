// Faults injected into the real worker's file calls (see faultinject.c): each row makes
// one call fail, and the batch must end well whatever the call.

#include "tests/support/audiofixtures.h"
#include "tests/support/realworker.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

using namespace realworker;

namespace {

const QByteArray kOlder("an older output that a failed conversion must not destroy");

QString errorText(const QString &error)
{
    return QString::fromLocal8Bit(std::strerror(error == QLatin1String("EIO") ? EIO : ENOSPC));
}

} // namespace

class TstInjectedFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneCallFails_data();
    void oneCallFails();

private:
    // Converts inputs into folder as one batch of one lane; returns false on time-out.
    bool convert(const QString &folder, const QStringList &inputs);

    QTemporaryDir root;
    std::unique_ptr<Core> core;
    std::unique_ptr<BatchRecorder> recorder;
    QString small, large, next;           // inputs
    QMap<QString, QByteArray> reference;  // input -> its output without faults
};

bool TstInjectedFaults::convert(const QString &folder, const QStringList &inputs)
{
    // A fresh controller: its workers start now, with the environment of this moment.
    recorder.reset();
    core = makeCore(1);
    recorder = std::make_unique<BatchRecorder>(core.get());
    core->slConvertFields(batchFields(folder, inputs, 44100, 2, 16));
    return recorder->waitForEnd(1, kBatchTimeoutMs);
}

void TstInjectedFaults::initTestCase()
{
    QVERIFY(root.isValid());
    small = root.filePath(QStringLiteral("small.wav"));
    large = root.filePath(QStringLiteral("large.wav"));
    next = root.filePath(QStringLiteral("next.wav"));
    QCOMPARE(makeTone(small, Tone{22050, 1, 16, QString(), 0.5}), QString());
    QCOMPARE(makeTone(large, Tone{22050, 1, 16, QString(), 30}), QString());   // 5 MB out: written in blocks
    QCOMPARE(makeTone(next, Tone{48000, 2, 24, QString(), 0.3}), QString());

    // The outputs without faults, checked against the sox command line's own conversion.
    const QString folder = root.filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(convert(folder, {small, large, next}));
    for (const QString &input : {small, large, next}) {
        QCOMPARE(recorder->outcomeOf(input), QStringLiteral("converted"));
        const QString output = folder + QLatin1Char('/') + QFileInfo(input).fileName();
        const QString oracle = root.filePath(QStringLiteral("oracle.raw"));
        QCOMPARE(soxOracleRaw(input, oracle, 44100, 2, 16), QString());
        const WavReading read = readWav(output, oracle);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.samples, read.oracleSamples);
        // 24 to 16 bits is dithered by both, each with its own noise.
        QVERIFY(read.maxDifference <= (input == next ? 2 : 0));
        reference.insert(input, readAll(output));
    }
}

void TstInjectedFaults::oneCallFails_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("largeOutput");

    // Where the calls of a small file fall: reads of its input (libsox parsing the header,
    // the samples read directly) and of the temporary file; writes of the header and the
    // samples, and the header rewritten; large outputs go out in blocks (pwrite); the sync
    // of the file and of its folder; the rename; the opens of the temporary file, of the
    // input and of the confined child's two allowed files.
    const struct { const char *call; const char *error; int at; bool large; } rows[] = {
        {"read", "EIO", 1, false}, {"read", "EIO", 6, false}, {"read", "EIO", 20, false},
        {"read", "EIO", 30, false}, {"read", "EIO", 31, false}, {"read", "EIO", 45, true},
        {"read", "EINTR", 1, false}, {"read", "EINTR", 3, false}, {"read", "EINTR", 10, true},
        {"read", "SHORT", 1, false}, {"read", "SHORT", 3, false}, {"read", "SHORT", 20, true},
        {"write", "EIO", 1, false}, {"write", "ENOSPC", 8, false}, {"write", "ENOSPC", 14, false},
        {"write", "ENOSPC", 12, true}, {"write", "EINTR", 1, false}, {"write", "SHORT", 1, false},
        {"pwrite", "EIO", 1, true}, {"pwrite", "ENOSPC", 4, true},
        {"pwrite", "EINTR", 2, true}, {"pwrite", "SHORT", 1, true}, {"pwrite", "SHORT", 5, true},
        {"fsync", "EIO", 1, false}, {"fsync", "EIO", 2, false}, {"fsync", "EINTR", 1, false},
        {"fsync", "ENOSPC", 1, true},
        {"rename", "EIO", 1, false}, {"rename", "ENOSPC", 1, false},
        {"openat", "EIO", 1, false}, {"openat", "EIO", 2, false}, {"openat", "EIO", 3, false},
        {"openat", "EIO", 4, false}, {"openat", "EIO", 5, false}, {"openat", "EIO", 6, false},
        {"openat", "ENOSPC", 2, false},
    };
    for (const auto &r : rows)
        QTest::addRow("%s fails with %s at call %d%s", r.call, r.error, r.at, r.large ? ", large output" : "")
            << QString::fromLatin1(r.call) << QString::fromLatin1(r.error) << r.at << r.large;
}

// Catches an error that is ignored (a damaged output reported as converted), one that
// loses an older output or leaves a temporary file, an interruption or short count that
// is not retried, and a worker that cannot go on with the next file after a failure.
void TstInjectedFaults::oneCallFails()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(int, at);
    QFETCH(bool, largeOutput);

    const QString input = largeOutput ? large : small;
    const QString folder = root.filePath(QStringLiteral("out-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QDir().mkpath(folder));
    const QString output = folder + QLatin1Char('/') + QFileInfo(input).fileName();
    QVERIFY(writeFile(output, kOlder));
    const QString state = folder + QStringLiteral("/../state-") + QFileInfo(folder).fileName();
    QVERIFY(writeFile(state, QByteArray(8, '\0')));

    const QList<QPair<const char *, QByteArray>> env{
        {"VTC_FAULT_CALL", call.toLatin1()}, {"VTC_FAULT_ERROR", error.toLatin1()},
        {"VTC_FAULT_AT", QByteArray::number(at)}, {"VTC_FAULT_DIR", QFile::encodeName(root.path())},
        {"VTC_FAULT_STATE", QFile::encodeName(QFileInfo(state).absoluteFilePath())},
        {"LD_PRELOAD", VTC_FAULT_LIBRARY},
        // A sanitizer's runtime must otherwise be the first library loaded.
        {"ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0"}};
    const QByteArray savedAsan = qgetenv("ASAN_OPTIONS");
    for (const auto &e : env)
        qputenv(e.first, e.second);
    const bool ended = convert(folder, {input, next});
    core.reset();   // the workers end here, still with the fault library
    for (const auto &e : env)
        qunsetenv(e.first);
    if (!savedAsan.isNull())
        qputenv("ASAN_OPTIONS", savedAsan);
    QVERIFY(ended);

    const QByteArray counted = readAll(state);
    QCOMPARE(counted.size(), 8);
    QVERIFY2(qFromLittleEndian<qint32>(counted.constData() + 4) == 1,
             qPrintable(QStringLiteral("the fault was never injected: %1 calls counted")
                            .arg(qFromLittleEndian<qint32>(counted.constData()))));

    const QString outcome = recorder->outcomeOf(input);
    const bool mustConvert = error == QLatin1String("EINTR") || error == QLatin1String("SHORT");
    if (outcome == QLatin1String("converted")) {
        QVERIFY2(readAll(output) == reference.value(input), "converted, but not to the same bytes as without the fault");
    } else {
        QVERIFY2(!mustConvert, qPrintable(QStringLiteral("%1 was not retried: %2").arg(error, recorder->reasons.value(input))));
        QCOMPARE(outcome, QStringLiteral("failed"));
        // libsox reports a failed read of the header as what it then found missing.
        const QString reason = recorder->reasons.value(input);
        QVERIFY2(reason.contains(errorText(error))
                     || (call == QLatin1String("read") && reason.contains(QLatin1String("cannot open the input: "))),
                 qPrintable(reason));
        QCOMPARE(readAll(output), kOlder);
    }
    QCOMPARE(recorder->outcomeOf(next), QStringLiteral("converted"));
    QCOMPARE(readAll(folder + QStringLiteral("/next.wav")), reference.value(next));
    QCOMPARE(leftoverParts(root.path()), QStringList());
}

QTEST_GUILESS_MAIN(TstInjectedFaults)
#include "tst_injectedfaults.moc"
