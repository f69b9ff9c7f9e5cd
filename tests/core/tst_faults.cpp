// Faults around a conversion, through a Core with the real worker processes: a full disk,
// folders and inputs that change under a running batch, an unusable temporary folder, and
// stopping in the middle of a file. After each, every file has one outcome (failed ones
// with a reason), no partial or temporary file is left, and nothing the user owns changes.

#include "tests/support/realworker.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace realworker;

namespace {

bool runCommand(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private:
    ScratchFolder scratch;
    QString mounted;
    QByteArray savedTmpdir;
    bool tmpdirChanged = false;

    QString path(const QString &relative) const { return scratch.path(relative); }
    QString makeFolder(const QString &relative) const { return scratch.makeFolder(relative); }

private slots:
    void init()
    {
        QVERIFY(scratch.renew());
    }

    void cleanup()
    {
        if (!mounted.isEmpty()) {
            runCommand(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
            mounted.clear();
        }
        if (tmpdirChanged) {
            if (savedTmpdir.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", savedTmpdir);
            tmpdirChanged = false;
        }
        scratch.remove();
    }

    // A full disk fails the file that does not fit, with the reason, removes its partial
    // file and keeps the older output of the same name; the next file still converts.
    void diskFullInTheOutputFolder_data()
    {
        QTest::addColumn<QString>("diskSize");
        QTest::addColumn<double>("seconds");
        QTest::addRow("small output, 256 kB disk") << "256k" << 3.0;            // about 530 kB of output
        // Large outputs are written by a second thread in blocks; its failures count too.
        QTest::addRow("output in large blocks, 6 MB disk") << "6m" << 45.0;   // about 7.9 MB of output
    }
    void diskFullInTheOutputFolder()
    {
        QFETCH(QString, diskSize);
        QFETCH(double, seconds);
        const QString out = makeFolder(QStringLiteral("out"));
        if (!runCommand(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                  QStringLiteral("size=") + diskSize, QStringLiteral("tmpfs"), out}))
            QSKIP("cannot mount a small tmpfs here (mounting needs root and a kernel that allows it)");
        mounted = out;
        const QString big = path(QStringLiteral("big.wav")), small = path(QStringLiteral("small.wav"));
        QCOMPARE(makeTone(big, seconds, 44100, 2), QString());
        QCOMPARE(makeTone(small, 0.1), QString());
        const QByteArray older("an older output that a failed conversion must not destroy");
        QVERIFY(writeFile(out + QStringLiteral("/big.wav"), older));

        auto core = makeCore();
        BatchRecorder recorder(core.get());
        core->slConvertFields(batchFields(out, {big, small}, 44100, 2, 16));
        QVERIFY(recorder.waitForEnd(1, kBatchTimeoutMs));

        QCOMPARE(recorder.outcomeOf(big), QStringLiteral("failed"));
        QVERIFY2(recorder.reasons.value(big).contains(QStringLiteral("No space left on device")),
                 qPrintable(recorder.reasons.value(big)));
        QCOMPARE(recorder.outcomeOf(small), QStringLiteral("converted"));
        QCOMPARE(incompleteOutput(out + QStringLiteral("/small.wav")), QString());
        QCOMPARE(readAll(out + QStringLiteral("/big.wav")), older);
        QCOMPARE(entriesBelow(out), (QStringList{QStringLiteral("big.wav"), QStringLiteral("small.wav")}));
    }

    // The output folder removed while its batch runs: the files after it fail with a
    // reason, nothing recreates the folder, and no temporary file survives anywhere.
    void outputFolderDeletedInTheMiddleOfABatch()
    {
        const QString out = makeFolder(QStringLiteral("out"));
        QStringList inputs;
        for (int i = 0; i < 8; ++i) {
            inputs.append(path(QStringLiteral("in%1.wav").arg(i)));
            QCOMPARE(makeSparseWav(inputs.last(), 60, 44100, 2), QString());
        }
        auto core = makeCore();
        BatchRecorder recorder(core.get());
        connect(core.get(), &Core::sgFileOutcome, this, [out](const QString &, const FileOutcome &outcome) {
            if (!outcome.converted())
                return;
            // A temporary file made while the folder is emptied keeps it from going: retry.
            for (int attempt = 0; attempt < 100 && QFileInfo::exists(out); ++attempt)
                QDir(out).removeRecursively();
        });
        core->slConvertFields(batchFields(out, inputs, 48000, 2, 16));
        QVERIFY(recorder.waitForEnd(1, kBatchTimeoutMs));
        core.reset();

        QCOMPARE(recorder.order.size(), inputs.size());
        QCOMPARE(recorder.duplicates, 0);
        QCOMPARE(recorder.outcomeOf(inputs.first()), QStringLiteral("converted"));
        // Files 2 and 3 may have been under way when the folder went; the later ones not.
        for (int i = 4; i < inputs.size(); ++i) {
            QCOMPARE(recorder.outcomeOf(inputs.at(i)), QStringLiteral("failed"));
            QVERIFY2(recorder.reasons.value(inputs.at(i)).contains(QStringLiteral("output folder")),
                     qPrintable(recorder.reasons.value(inputs.at(i))));
        }
        for (const QString &input : inputs) {
            if (recorder.outcomeOf(input) == QStringLiteral("failed"))
                QVERIFY(!recorder.reasons.value(input).trimmed().isEmpty());
        }
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(leftoverParts(path(QString())).isEmpty());
    }

    // An input changed after its command was given, while an earlier file still converts:
    // the file as it is when its turn comes is what counts.
    void inputChangedAfterItWasQueued_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("reasonPart");
        QTest::addRow("deleted") << "delete" << "failed" << "does not exist";
        QTest::addRow("replaced by a longer recording") << "longer" << "converted" << "";
        QTest::addRow("replaced by a text file") << "text" << "failed" << "";
        QTest::addRow("replaced by a folder") << "folder" << "failed" << "folder";
        QTest::addRow("emptied") << "empty" << "failed" << "empty";
    }
    void inputChangedAfterItWasQueued()
    {
        QFETCH(QString, change);
        QFETCH(QString, outcome);
        QFETCH(QString, reasonPart);
        const QString out = makeFolder(QStringLiteral("out"));
        const QString blocker = path(QStringLiteral("blocker.wav")), target = path(QStringLiteral("target.wav"));
        QCOMPARE(makeSparseWav(blocker, 300, 44100, 2), QString());
        QCOMPARE(makeTone(target, 0.25, 8000, 1), QString());
        const QString replacement = path(QStringLiteral("replacement.wav"));
        QCOMPARE(makeTone(replacement, 0.5, 16000, 2), QString());

        auto core = makeCore();
        BatchRecorder recorder(core.get());
        QElapsedTimer clock;
        clock.start();
        qint64 changedAt = -1, blockerEndedAt = -1;
        connect(core.get(), &Core::sgResampStarted, this, [&](const QString &file) {
            if (file != blocker)
                return;
            QFile::remove(target);
            if (change == QLatin1String("longer"))
                QFile::rename(replacement, target);
            else if (change == QLatin1String("text"))
                writeFile(target, "not audio, just some words\n");
            else if (change == QLatin1String("folder"))
                QDir().mkdir(target);
            else if (change == QLatin1String("empty"))
                writeFile(target, QByteArray());
            changedAt = clock.elapsed();
        });
        connect(core.get(), &Core::sgFileOutcome, this, [&](const QString &file, const FileOutcome &outcome) {
            if (outcome.converted() && file == blocker)
                blockerEndedAt = clock.elapsed();
        });
        // The blocker to a small format, so that its long output costs little disk.
        core->slConvertFields(batchFields(out, {blocker}, 8000, 1, 8));
        core->slConvertFields(batchFields(out, {target}, 22050, 2, 16));
        QVERIFY(recorder.waitForEnd(2, kBatchTimeoutMs));
        // Reports queued before the change would arrive at once after it: a later end
        // shows that the blocker was still converting, so the target had not begun.
        QVERIFY(changedAt >= 0);
        QVERIFY2(blockerEndedAt - changedAt > 100, "the blocker ended before the input was changed");

        QCOMPARE(recorder.outcomeOf(target), outcome);
        const QString output = out + QStringLiteral("/target.wav");
        if (outcome == QLatin1String("converted")) {
            QCOMPARE(incompleteOutput(output), QString());
            QCOMPARE(framesIn(output), qint64(22050 / 2));   // the replacement's half second
        } else {
            QVERIFY(!QFileInfo::exists(output));
            QVERIFY2(recorder.reasons.value(target).contains(reasonPart), qPrintable(recorder.reasons.value(target)));
        }
        QVERIFY(leftoverParts(path(QString())).isEmpty());
    }

    // The converter writes its temporary file beside the output, so a broken system
    // temporary folder must not matter, and nothing is written there.
    void unusableTemporaryFolder_data()
    {
        QTest::addColumn<QString>("tmpdir");
        QTest::addRow("missing") << "missing/folder";
        QTest::addRow("a file, not a folder") << "plainfile";
        QTest::addRow("not writable even for root") << "/proc";
    }
    void unusableTemporaryFolder()
    {
        QFETCH(QString, tmpdir);
        const QString out = makeFolder(QStringLiteral("out"));
        const QString input = path(QStringLiteral("tone.aiff"));
        QCOMPARE(makeTone(input, 0.5, 8000, 1), QString());
        QVERIFY(writeFile(path(QStringLiteral("plainfile")), "a file"));
        const QString temporaryFolder = tmpdir.startsWith(QLatin1Char('/')) ? tmpdir : path(tmpdir);
        const auto before = snapshot(path(QString()), {QStringLiteral("out")});

        savedTmpdir = qgetenv("TMPDIR");
        tmpdirChanged = true;
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
        auto core = makeCore();   // its worker starts now, with this environment
        BatchRecorder recorder(core.get());
        core->slConvertFields(batchFields(out, {input}, 22050, 2, 16));
        QVERIFY(recorder.waitForEnd(1, kBatchTimeoutMs));
        core.reset();

        QVERIFY2(recorder.outcomeOf(input) == QLatin1String("converted"), qPrintable(recorder.reasons.value(input)));
        QCOMPARE(incompleteOutput(out + QStringLiteral("/tone.wav")), QString());
        QCOMPARE(framesIn(out + QStringLiteral("/tone.wav")), qint64(22050 / 2));
        QCOMPARE(snapshot(path(QString()), {QStringLiteral("out")}), before);
    }

    // Cancel, or the Core going away as when the window closes, in the middle of a long
    // file: within two seconds, no output, no partial file, the older output kept.
    void stoppedInTheMiddleOfALongFile_data()
    {
        QTest::addColumn<bool>("destroyCore");
        QTest::addRow("cancel") << false;
        QTest::addRow("Core destroyed, as when the window closes") << true;
    }
    void stoppedInTheMiddleOfALongFile()
    {
        QFETCH(bool, destroyCore);
        const QString out = makeFolder(QStringLiteral("out"));
        const QString input = path(QStringLiteral("long.wav"));
        QCOMPARE(makeSparseWav(input, 900, 44100, 2), QString());
        const QByteArray older("the output of an earlier run");
        QVERIFY(writeFile(out + QStringLiteral("/long.wav"), older));

        auto core = makeCore();
        BatchRecorder recorder(core.get());
        QSignalSpy progress(core.get(), &Core::sgProgress);
        core->slConvertFields(batchFields(out, {input}, 48000, 2, 24));
        QVERIFY(progress.wait(30000));
        QVERIFY(recorder.outcomes.isEmpty());
        QVERIFY2(!leftoverParts(out).isEmpty(), "the conversion has not started writing yet");

        QElapsedTimer timer;
        timer.start();
        if (destroyCore) {
            core.reset();
        } else {
            core->slCancel();
            QVERIFY(recorder.waitForEnd(1, 2000));
            QCOMPARE(recorder.outcomeOf(input), QStringLiteral("cancelled"));
        }
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
        QCOMPARE(entriesBelow(out), QStringList{QStringLiteral("long.wav")});
        QCOMPARE(readAll(out + QStringLiteral("/long.wav")), older);
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
