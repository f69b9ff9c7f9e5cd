// Damaged files through the real converter: a few hundred files from
// tests/damaged/make_damaged.py (broken headers, absurd rates and channel counts, flipped
// bytes, truncations, in many formats) converted by a Core with real worker processes.
// Every file must end converted (into a complete output) or failed with a reason, the batch
// must end, this process must live, and nothing outside the output folder may change.
//
// VTC_DAMAGED_COUNT sets how many files (default 300), for a long run by hand
// (tests/damaged/run-big.sh); the counts of each outcome are printed at the end.

#include "tests/support/realworker.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace realworker;

namespace {

constexpr int kStallTimeoutMs = 3000;   // a hung decoder costs a test little

// Built with a sanitizer, as the worker then is: it runs without its memory limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

int corpusSize()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("VTC_DAMAGED_COUNT", &ok);
    return ok && count > 0 ? count : 300;
}

// Reads each output with python3's wave module: "rate channels sampwidth frames" per file,
// or "error <why>".
QStringList readWithPythonWave(const QStringList &paths)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import sys, wave\n"
                                       "for p in sys.stdin.read().split('\\n'):\n"
                                       "    if not p: continue\n"
                                       "    try:\n"
                                       "        w = wave.open(p)\n"
                                       "        print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())\n"
                                       "    except Exception as e:\n"
                                       "        print('error', e)\n")});
    p.write(paths.join(QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestDamagedCorpus : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    QStringList inputs;

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        QProcess make;
        make.start(QStringLiteral("python3"),
                   {QStringLiteral(VTC_SOURCE_DIR "/tests/damaged/make_damaged.py"), QStringLiteral("--count"),
                    QString::number(corpusSize()), root.filePath(QStringLiteral("in"))});
        QVERIFY(make.waitForFinished(300000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        const QDir in(root.filePath(QStringLiteral("in")));
        for (const QString &name : in.entryList(QDir::Files, QDir::Name))
            inputs.append(in.filePath(name));
        QCOMPARE(inputs.size(), corpusSize());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("out")));
    }

    // The whole corpus as one batch, two workers at a time.
    void everyDamagedFileEndsConvertedOrFailedWithAReason()
    {
        const QString out = root.filePath(QStringLiteral("out"));
        const auto before = snapshot(root.path(), {QStringLiteral("out")});
        const int rate = 22050, channels = 2, bits = 16;

        auto core = std::make_unique<Core>(Core::workerFactory(workerPath(), kStallTimeoutMs), 2);
        BatchRecorder recorder(core.get());
        core->slConvertFields(batchFields(out, inputs, rate, channels, bits));
        // Each file at worst waits out one stall; a batch that never ends fails here.
        QVERIFY2(recorder.waitForEnd(1, 60000 + int(inputs.size()) * kStallTimeoutMs),
                 "the batch did not end");
        core.reset();   // its workers end with it

        QVERIFY2(recorder.commandErrors.isEmpty(), qPrintable(recorder.commandErrors.join('\n')));
        QCOMPARE(recorder.duplicates, 0);
        QCOMPARE(recorder.order.size(), inputs.size());
        for (int i = 0; i < inputs.size(); ++i)
            QCOMPARE(recorder.order.at(i).first, inputs.at(i));
        QVERIFY(recorder.files(QStringLiteral("cancelled")).isEmpty());

        int stalled = 0, outOfMemory = 0, crashed = 0;
        QHash<QString, int> failures;
        for (const QString &file : recorder.files(QStringLiteral("failed"))) {
            const QString reason = recorder.reasons.value(file);
            QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(file + " failed without a reason"));
            QVERIFY2(!reason.contains(QStringLiteral("unknown reason")), qPrintable(file + ": " + reason));
            QVERIFY2(!QFileInfo::exists(outputPathFor(out, QString(), file)),
                     qPrintable(file + " failed but left an output"));
            if (reason.contains(QStringLiteral("stopped responding"))) {
                ++stalled;
                qInfo().noquote() << "stalled:" << QFileInfo(file).fileName();
            } else if (reason.contains(QStringLiteral("out of memory")) || reason.contains(QStringLiteral("killed"))) {
                ++outOfMemory;
                qInfo().noquote() << "out of memory:" << QFileInfo(file).fileName();
            } else if (reason.contains(QStringLiteral("crashed")) || reason.contains(QStringLiteral("stopped unexpectedly"))) {
                ++crashed;
                qInfo().noquote() << "crashed:" << QFileInfo(file).fileName() << "-" << reason;
            }
        }

        // A sanitizer's report ends the worker as a crash would; in those builds, where
        // that is what is looked for, no worker may crash on this corpus.
        if (kSanitized)
            QCOMPARE(crashed, 0);

        // The outputs: exactly those of the converted files, each complete and in the
        // requested format as python's wave module reads it.
        QStringList expectedOutputs;
        for (const QString &file : recorder.files(QStringLiteral("converted")))
            expectedOutputs.append(QFileInfo(outputPathFor(out, QString(), file)).fileName());
        expectedOutputs.sort();
        QCOMPARE(entriesBelow(out), expectedOutputs);
        QStringList outputPaths;
        for (const QString &name : expectedOutputs) {
            outputPaths.append(QDir(out).filePath(name));
            const QString problem = incompleteOutput(outputPaths.last());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        const QStringList read = readWithPythonWave(outputPaths);
        QCOMPARE(read.size(), outputPaths.size());
        for (int i = 0; i < read.size(); ++i) {
            QVERIFY2(read.at(i).startsWith(QStringLiteral("%1 %2 %3 ").arg(rate).arg(channels).arg(bits / 8)),
                     qPrintable(outputPaths.at(i) + ": " + read.at(i)));
        }

        QVERIFY(leftoverParts(root.path()).isEmpty());
        QCOMPARE(snapshot(root.path(), {QStringLiteral("out")}), before);

        qInfo().noquote() << QStringLiteral("damaged files: %1, converted: %2, failed: %3 "
                                            "(decoder stopped responding: %4, ran out of memory: %5, crashed: %6)")
                                 .arg(inputs.size())
                                 .arg(recorder.files(QStringLiteral("converted")).size())
                                 .arg(recorder.files(QStringLiteral("failed")).size())
                                 .arg(stalled)
                                 .arg(outOfMemory)
                                 .arg(crashed);
    }

    // Headers that make libsox give up the whole worker process or that it would take
    // forever over: each fails alone, with a reason that says what is wrong.
    void absurdHeaderFailsWithAPlainReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reasonPart");
        QTest::addColumn<bool>("needsMemoryLimit");
        QByteArray au = QByteArray::fromHex("2e736e64" "ffffffff" "00000200" "00000001" "00001f40" "00000001");
        au += QByteArray(512, '\x7f');
        // libsox allocates the declared header size at once and exits when that fails.
        QTest::addRow("AU header declaring a 4 GiB header") << "huge-header.au" << au << "ran out of memory" << true;

        // Found by fuzzing: libsox's AIFF reader loops for good over a comment chunk whose
        // size runs far past the end of the file; it is refused before libsox reads it.
        QTest::addRow("AIFF comment chunk larger than the file")
            << "endless.aiff" << QByteArray::fromHex("464f524d000003c041494646434f4d54d40000fe")
            << "AIFF header is damaged: its \"COMT\" chunk" << false;

        const QByteArray wav = soxOutput(QStringLiteral("base.wav"));
        QTest::addRow("WAV declaring 100 channels") << "channels.wav" << patched(wav, 22, QByteArray::fromHex("6400"))
                                                    << "100 channels" << false;
        QTest::addRow("WAV declaring no channels") << "nochannels.wav" << patched(wav, 22, QByteArray::fromHex("0000"))
                                                   << "channel count is zero" << false;
        // An 80-bit extended rate of 2^100 Hz: building the rate filter for it never ends.
        const QByteArray aiff = soxOutput(QStringLiteral("base.aiff"));
        const int comm = aiff.indexOf("COMM");
        QTest::addRow("AIFF declaring 10^30 Hz")
            << "rate.aiff" << patched(aiff, comm + 16, QByteArray::fromHex("40638000000000000000"))
            << "sample rate of 1.26765060023e+30 Hz" << false;
    }
    void absurdHeaderFailsWithAPlainReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reasonPart);
        QFETCH(bool, needsMemoryLimit);
        if (needsMemoryLimit && kSanitized)
            QSKIP("under a sanitizer the worker runs without its memory limit");
        QTemporaryDir dir;
        const QString input = dir.filePath(name);
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();

        Core core(Core::workerFactory(workerPath(), kStallTimeoutMs), 1);
        BatchRecorder recorder(&core);
        core.slConvertFields(batchFields(dir.path(), {input}, 22050, 2, 16, QStringLiteral("_out")));
        QVERIFY(recorder.waitForEnd(1, 30000));
        QCOMPARE(recorder.outcomeOf(input), QStringLiteral("failed"));
        const QString reason = recorder.reasons.value(input);
        QVERIFY2(reason.contains(reasonPart, Qt::CaseInsensitive), qPrintable(reason));
        QCOMPARE(entriesBelow(dir.path()), QStringList{name});
    }

private:
    // A tenth of a second of a tone, 8 kHz mono 16-bit, in the format of the name.
    QByteArray soxOutput(const QString &name)
    {
        const QString path = root.filePath(name);
        if (!makeTone(path, 0.1).isEmpty())
            return {};
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray patched(QByteArray bytes, int offset, const QByteArray &with)
    {
        return bytes.replace(offset, with.size(), with);
    }
};

QTEST_GUILESS_MAIN(TestDamagedCorpus)
#include "tst_damagedcorpus.moc"
