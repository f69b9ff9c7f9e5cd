// The controller on real files made with the sox command line, through both converters
// the program has: libsox in this process, and worker processes running in parallel.

#include "audio/resampling.h"
#include "bridge/data.h"
#include "core/core.h"
#include "tests/support/audiofixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestRealFiles : public QObject
{
    Q_OBJECT

private:
        // soxi's answer for one field of a file ("-r" rate, "-c" channels, "-b" bits).
    static QString soxi(const QString &option, const QString &path)
    {
        // The exit of soxi is not checked. If it is missing or times out, the answer is empty and
        // the comparisons that use it fail.
        QProcess p;
        p.start("soxi", {option, path});
        p.waitForFinished(10000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

private slots:
    void convertsABatch_data()
    {
        QTest::addColumn<bool>("inWorkers");
        QTest::addRow("libsox in this process") << false;
        QTest::addRow("two worker processes") << true;
    }
    // The four inputs differ in container, rate, channel count and bit depth, and all of them are
    // converted to 16 kHz mono 16-bit.
    void convertsABatch()
    {
        QFETCH(bool, inWorkers);
        QTemporaryDir in, out;
        const QStringList inputs{in.filePath("one.flac"), in.filePath("two.flac"), in.filePath("three.wav"),
                                 in.filePath("four.aiff")};
        QCOMPARE(runSox({"-n", "-r", "44100", "-c", "2", "-b", "16", inputs[0], "synth", "1", "sine", "440"}), QString());
        QCOMPARE(runSox({"-n", "-r", "48000", "-c", "1", "-b", "24", inputs[1], "synth", "0.5", "sine", "330"}), QString());
        QCOMPARE(runSox({"-n", "-r", "96000", "-c", "2", "-b", "24", inputs[2], "synth", "0.5", "sine", "220"}), QString());
        QCOMPARE(runSox({"-n", "-r", "22050", "-c", "1", "-b", "16", inputs[3], "synth", "0.5", "sine", "550"}), QString());
        // 3000 bytes of 'x' named .wav is not valid audio, so this input must fail without
        // stopping the batch.
        const QString junk = in.filePath("junk.wav");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'x'));
        f.close();

        std::unique_ptr<Core> core;
        // The worker factory starts the helper beside the app, with 2 passed as the second
        // argument. The in-process case builds a Resampling object per call, with 1 passed.
        if (inWorkers)
            core = std::make_unique<Core>(Core::workerFactory(VTC_APP_DIR "/vesk-tarnel-worker"), 2);
        else
            core = std::make_unique<Core>([] { return std::make_unique<Resampling>(); }, 1);
        // What the window would be told, through the bridge without a document.
        Data data(core.get(), QUrl());
        QSignalSpy ready(&data, &Data::sgResampReady);
        QSignalSpy failed(&data, &Data::sgResampFailed);
        QSignalSpy reports(&data, &Data::sgResampReport);
        QSignalSpy wait(&data, &Data::sgWait);
        // The junk file is placed second, so the inputs after a failure must still convert.
        core->slConvertFields(QStringList{"$DoConvert", "16000", "1", "16", "0", out.path(), "-16k"}
                              << inputs[0] << junk << inputs[1] << inputs[2] << inputs[3]);
        // The test takes a second sgWait emission as the end of the batch.
        QVERIFY(QTest::qWaitFor([&] { return wait.count() == 2; }, 60000));

        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), junk);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QCOMPARE(ready.count(), 4);
        for (int i = 0; i < 4; ++i) {
            // Ready reports must follow the order of the command even when two workers run at
            // once.
            QCOMPARE(ready.at(i).at(0).toString(), inputs[i]);   // command order
            const QString output = reports.at(i).at(1).toMap().value("outputPath").toString();
            // completeBaseName drops only the last extension, so "one.flac" becomes "/one-16k.wav"
            // in the output folder.
            QCOMPARE(output, out.path() + "/" + QFileInfo(inputs[i]).completeBaseName() + "-16k.wav");
            QCOMPARE(soxi("-r", output), QString("16000"));
            QCOMPARE(soxi("-c", output), QString("1"));
            QCOMPARE(soxi("-b", output), QString("16"));
        }
        // The second report is two.flac: 48 kHz input at 24 bits, which must be dithered on its
        // way down to 16 bits.
        QCOMPARE(reports.at(1).at(1).toMap().value("input").toMap().value("rate").toDouble(), 48000.0);
        QCOMPARE(reports.at(1).at(1).toMap().value("dithered").toBool(), true);   // 24 to 16 bits
        // Hidden files are counted too, so a temporary file left over, or any output for the junk
        // input, would raise the count above 4.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);  // nothing else left
    }

    // Catches FFmpeg's decoders missing from the worker processes (the module not found
    // beside the worker), a damaged file's warnings lost on the pipe, or a format line
    // read by another decoder than the one that converts.
    void ffmpegFormatsAndWarningsThroughWorkers()
    {
        QTemporaryDir in, out;
        const QString m4a = in.filePath("phone.m4a");
        QCOMPARE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "2", "-c:a", "aac", m4a}),
                 QString());
        // A WAV whose data chunk claims 100,000 frames of which the file holds 2,240.
        const QString cut = in.filePath("cut.wav");
        const QString whole = in.filePath("whole.wav");
        // 12.5 s at 8000 Hz is the 100,000 frames the header claims.
        QCOMPARE(runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", whole, "synth", "12.5", "sine", "440"}), QString());
        QFile wholeFile(whole);
        QVERIFY(wholeFile.open(QIODevice::ReadOnly));
        QFile cutFile(cut);
        QVERIFY(cutFile.open(QIODevice::WriteOnly));
        // Keeps the first 44 bytes, taken here as the header, plus 2240 frames of 2 bytes each
        // (16-bit mono), so the header still claims 100,000 frames.
        cutFile.write(wholeFile.read(44 + 2240 * 2));
        cutFile.close();

        auto core = std::make_unique<Core>(Core::workerFactory(VTC_APP_DIR "/vesk-tarnel-worker"), 2);
        Data data(core.get(), QUrl());
        QSignalSpy ready(&data, &Data::sgResampReady);
        QSignalSpy reports(&data, &Data::sgResampReport);
        QSignalSpy wait(&data, &Data::sgWait);
        QSignalSpy formats(&data, &Data::sgFormatRead);
        data.doReadFormat(m4a);
        QVERIFY(QTest::qWaitFor([&] { return formats.count() == 1; }, 30000));
        // The second argument of sgFormatRead carries the format map, and the third an error text,
        // which must be empty.
        const QVariantMap format = formats.first().at(1).toMap();
        QCOMPARE(formats.first().at(2).toString(), QString());
        QCOMPARE(format.value("encoding").toString(), QString("AAC"));
        QCOMPARE(format.value("fileType").toString(), QString("MP4"));
        QCOMPARE(format.value("viaFfmpeg").toBool(), true);
        // AAC has no fixed sample depth, so the format reports 0 bits.
        QCOMPARE(format.value("bits").toInt(), 0);

        // An empty suffix keeps the input names, so the outputs are phone.wav and cut.wav.
        core->slConvertFields(QStringList{"$DoConvert", "16000", "1", "16", "0", out.path(), ""} << m4a << cut);
        QVERIFY(QTest::qWaitFor([&] { return wait.count() == 2; }, 60000));
        QCOMPARE(ready.count(), 2);
        const QVariantMap m4aReport = reports.at(0).at(1).toMap();
        QCOMPARE(m4aReport.value("input").toMap().value("encoding").toString(), QString("AAC"));
        QCOMPARE(m4aReport.value("warnings").toStringList(), QStringList());
        QCOMPARE(reports.at(1).at(1).toMap().value("warnings").toStringList(),
                 QStringList{"The input ends early: 2,240 of 100,000 frames were converted."});
        QCOMPARE(soxi("-r", out.filePath("phone.wav")), QString("16000"));
        // 2240 frames at 8 kHz resampled to 16 kHz give 4480 samples in mono, showing that only
        // what the file held was converted.
        QCOMPARE(soxi("-s", out.filePath("cut.wav")), QString("4480"));
    }
};

QTEST_MAIN(TestRealFiles)
#include "tst_realfiles.moc"
