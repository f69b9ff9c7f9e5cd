// Batches at the edges, through a Core with the real worker processes: two converters
// writing into one folder at once, a thousand files in one batch, and file names that
// shells, URL parsers and printf-style formats misread or that reach the 255-byte limit.

#include "tests/support/realworker.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace realworker;

class TestBatchEdges : public QObject
{
    Q_OBJECT

private:
    ScratchFolder scratch;

    QString path(const QString &relative) const { return scratch.path(relative); }
    QString makeFolder(const QString &relative) const { return scratch.makeFolder(relative); }

private slots:
    void init()
    {
        QVERIFY(scratch.renew());
    }

    void cleanup() { scratch.remove(); }

    // Two converters writing into one folder at once, with the same output names or not:
    // each file's temporary file is its own, and every output ends complete.
    void twoConvertersIntoTheSameFolder_data()
    {
        QTest::addColumn<QString>("secondSuffix");
        QTest::addRow("same output names") << "";
        QTest::addRow("different output names") << "_second";
    }
    void twoConvertersIntoTheSameFolder()
    {
        QFETCH(QString, secondSuffix);
        const QString out = makeFolder(QStringLiteral("out"));
        makeFolder(QStringLiteral("a"));
        makeFolder(QStringLiteral("b"));
        QStringList first, second;
        for (int i = 0; i < 6; ++i) {
            first.append(path(QStringLiteral("a/f%1.wav").arg(i)));
            second.append(path(QStringLiteral("b/f%1.wav").arg(i)));
            QCOMPARE(makeSparseWav(first.last(), 20, 44100, 2), QString());
            QCOMPARE(makeSparseWav(second.last(), 30, 44100, 2), QString());
        }
        auto one = makeCore(2), two = makeCore(2);
        BatchRecorder recordOne(one.get()), recordTwo(two.get());
        one->slConvertFields(batchFields(out, first, 22050, 2, 16));
        two->slConvertFields(batchFields(out, second, 22050, 2, 16, secondSuffix));
        QVERIFY(recordOne.waitForEnd(1, kBatchTimeoutMs));
        QVERIFY(recordTwo.waitForEnd(1, kBatchTimeoutMs));

        QCOMPARE(recordOne.files(QStringLiteral("converted")), first);
        QCOMPARE(recordTwo.files(QStringLiteral("converted")), second);
        for (int i = 0; i < 6; ++i) {
            const QString a = out + QStringLiteral("/f%1.wav").arg(i);
            const QString b = out + QStringLiteral("/f%1%2.wav").arg(i).arg(secondSuffix);
            QCOMPARE(incompleteOutput(a), QString());
            QCOMPARE(incompleteOutput(b), QString());
            if (secondSuffix.isEmpty()) {
                // One of the two complete results, whichever was renamed last.
                QVERIFY(framesIn(a) == 20 * 22050 || framesIn(a) == 30 * 22050);
            } else {
                QCOMPARE(framesIn(a), qint64(20 * 22050));
                QCOMPARE(framesIn(b), qint64(30 * 22050));
            }
        }
        QCOMPARE(entriesBelow(out).size(), secondSuffix.isEmpty() ? 6 : 12);
    }

    // A thousand tiny files in one batch: each converted and reported once, in order.
    void batchOfAThousandSmallFiles()
    {
        const QString out = makeFolder(QStringLiteral("out"));
        const QString in = makeFolder(QStringLiteral("in"));
        const QString tone = path(QStringLiteral("tone.wav"));
        QCOMPARE(makeTone(tone, 0.01, 8000, 1), QString());
        QStringList inputs;
        for (int i = 0; i < 1000; ++i) {
            inputs.append(in + QStringLiteral("/tone%1.wav").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(tone, inputs.last()));
        }
        auto core = makeCore(2);
        BatchRecorder recorder(core.get());
        QElapsedTimer timer;
        timer.start();
        core->slConvertFields(batchFields(out, inputs, 16000, 2, 16));
        QVERIFY(recorder.waitForEnd(1, 10 * kBatchTimeoutMs));
        qInfo() << "1000 files converted in" << timer.elapsed() << "ms";

        QCOMPARE(recorder.files(QStringLiteral("converted")), inputs);
        const QStringList outputs = entriesBelow(out);
        QCOMPARE(outputs.size(), 1000);
        for (const QString &name : outputs) {
            const QString problem = incompleteOutput(out + QLatin1Char('/') + name);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(framesIn(out + QLatin1Char('/') + name), qint64(160));
        }
    }

    // Names that a shell, a URL parser or a printf-style format would misread, names in
    // other scripts, and names at the file system's 255-byte limit.
    void unusualFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("failure");   // empty: converts
        const QString longName = QString(125, QChar(0xE9)) + QStringLiteral("x.wav");   // 255 bytes in UTF-8
        QTest::addRow("spaces") << "a name  with spaces .wav" << "out" << "" << "";
        QTest::addRow("quotes") << "it's \"quoted\" `x`.wav" << "out" << "" << "";
        QTest::addRow("hash and percent") << "#1 100% %s%n%d.wav" << "out" << "" << "";
        QTest::addRow("leading dash") << "-n.wav" << "out" << "" << "";
        QTest::addRow("only a dash") << "-.wav" << "out" << "" << "";
        QTest::addRow("comma and semicolon") << "a,b;c.wav" << "out" << "" << "";
        QTest::addRow("backslash and star") << "back\\slash*?.wav" << "out" << "" << "";
        QTest::addRow("non-Latin letters") << "Звук 音声 ♫ صوت.wav" << "out" << "" << "";
        QTest::addRow("output folder with such a name") << "plain.wav" << "-#% 'Ausgabe' ü" << "" << "";
        QTest::addRow("255-byte name") << longName << "out" << "" << "";
        QTest::addRow("255-byte name whose suffix makes the output too long")
            << longName << "out" << "_22k" << "too long";
    }
    void unusualFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QFETCH(QString, failure);
        const QString out = makeFolder(folder);
        const QString input = path(name);
        // sox would read a leading dash as an option: write under a plain name, then rename.
        QCOMPARE(makeTone(path(QStringLiteral("plain-tone.wav")), 0.5, 8000, 1), QString());
        QVERIFY(QFile::rename(path(QStringLiteral("plain-tone.wav")), input));

        auto core = makeCore();
        BatchRecorder recorder(core.get());
        core->slConvertFields(batchFields(out, {input}, 16000, 1, 16, suffix));
        QVERIFY(recorder.waitForEnd(1, kBatchTimeoutMs));
        core.reset();

        const QString output = outputPathFor(out, suffix, input);
        if (failure.isEmpty()) {
            QVERIFY2(recorder.outcomeOf(input) == QLatin1String("converted"), qPrintable(recorder.reasons.value(input)));
            QCOMPARE(incompleteOutput(output), QString());
            QCOMPARE(framesIn(output, 2), qint64(8000));
            QCOMPARE(entriesBelow(out), QStringList{QFileInfo(output).fileName()});
            // The sox command line reads the output under its odd name too.
            QProcess soxi;
            soxi.start(QStringLiteral("soxi"), {QStringLiteral("-r"), output});
            QVERIFY(soxi.waitForFinished(10000));
            QCOMPARE(soxi.readAllStandardOutput().trimmed(), QByteArray("16000"));
        } else {
            QCOMPARE(recorder.outcomeOf(input), QStringLiteral("failed"));
            QVERIFY2(recorder.reasons.value(input).contains(failure), qPrintable(recorder.reasons.value(input)));
            QCOMPARE(entriesBelow(out), QStringList());
        }
        QVERIFY(QFileInfo::exists(input));
    }
};

QTEST_GUILESS_MAIN(TestBatchEdges)
#include "tst_batchedges.moc"
