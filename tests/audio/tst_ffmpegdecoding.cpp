#include "audio/audioprobe.h"
#include "audio/resampling.h"
#include "tests/support/audiofixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Files that libsox cannot read convert through FFmpeg's decoders: each fixture is written
// by the ffmpeg command line, and the converted samples are compared with the ffmpeg
// command line's own decoding of the same file, brought to the target by the sox command.
class TstFfmpegDecoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void decodes_data();
    void decodes();
    void refusals_data();
    void refusals();
    void liveRecordingWithoutALengthReportsProgress();

private:
    ConvertParams params(const QString &input, const QString &output, int rate, int channels, int bits) const;

    QTemporaryDir m_dir;
    QString m_source;   // 1 s of two tones, 44.1 kHz stereo 16-bit
    Resampling m_converter;
};

ConvertParams TstFfmpegDecoding::params(const QString &input, const QString &output, int rate, int channels,
                                        int bits) const
{
    ConvertParams p;
    p.inputPath = input;
    p.outputPath = output;
    p.sampleRate = quint32(rate);
    p.channels = quint8(channels);
    p.bitsPerSample = quint8(bits);
    return p;
}

void TstFfmpegDecoding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath(QStringLiteral("source.wav"));
    Tone tone;
    tone.seconds = 1;
    QCOMPARE(makeTone(m_source, tone), QString());
}

void TstFfmpegDecoding::decodes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("encode");    // ffmpeg options between the source and the file
    QTest::addColumn<QString>("formatLabel");   // encoding and container as the probe reads them
    QTest::addColumn<int>("bits");              // the bit depth the probe shows; 0 for lossy codecs
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("outBits");

    const QStringList video{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=64x48:rate=10:duration=1"),
                            QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"),
                            QStringLiteral("0:a"), QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
    auto codec = [](const char *c) { return QStringList{QStringLiteral("-c:a"), QLatin1String(c)}; };

    QTest::addRow("AAC in an M4A file") << "aac.m4a" << codec("aac") << "AAC in MP4" << 0 << 44100 << 2 << 16;
    QTest::addRow("ALAC in an M4A file, kept as it is") << "alac.m4a" << codec("alac") << "ALAC in MP4" << 16
                                                        << 44100 << 2 << 16;
    QTest::addRow("24-bit ALAC resampled to 48 kHz 24-bit")
        << "alac24.m4a" << codec("alac") + QStringList{QStringLiteral("-sample_fmt"), QStringLiteral("s32p")}
        << "ALAC in MP4" << 24 << 48000 << 2 << 24;
    QTest::addRow("Opus in Ogg") << "a.opus" << codec("libopus") << "Opus in Ogg" << 0 << 48000 << 2 << 16;
    QTest::addRow("Opus in WebM, mixed to mono") << "a.webm" << codec("libopus") << "Opus in WebM" << 0
                                                 << 22050 << 1 << 16;
    QTest::addRow("WMA") << "a.wma" << codec("wmav2") << "Windows Media Audio 2 in ASF" << 0 << 44100 << 2 << 16;
    QTest::addRow("Speex in Ogg") << "a.spx" << codec("libspeex") + QStringList{QStringLiteral("-ar"), QStringLiteral("16000")}
                                  << "Speex in Ogg" << 0 << 16000 << 2 << 16;
    QTest::addRow("FLAC in Ogg named .ogg") << "flac.ogg" << codec("flac") << "FLAC in Ogg" << 16 << 44100 << 2 << 24;
    QTest::addRow("MP3 named .wav") << "mp3.wav" << codec("libmp3lame") + QStringList{QStringLiteral("-f"), QStringLiteral("mp3")}
                                    << "MP3" << 0 << 44100 << 2 << 16;
    QTest::addRow("AAC in MP4 without an extension")
        << "noextension" << codec("aac") + QStringList{QStringLiteral("-f"), QStringLiteral("mp4")}
        << "AAC in MP4" << 0 << 32000 << 2 << 16;
    QTest::addRow("the sound of a video") << "video.mp4" << video + codec("aac") << "AAC in MP4" << 0 << 44100 << 2 << 16;
    QTest::addRow("AIFF-C with u-law") << "ulaw.aifc" << codec("pcm_mulaw") + QStringList{QStringLiteral("-f"), QStringLiteral("aiff")}
                                       << "PCM mu-law in AIFF" << 0 << 44100 << 2 << 16;
    QTest::addRow("AIFF-C with A-law") << "alaw.aifc" << codec("pcm_alaw") + QStringList{QStringLiteral("-f"), QStringLiteral("aiff")}
                                       << "PCM A-law in AIFF" << 0 << 8000 << 1 << 16;
    QTest::addRow("TTA") << "a.tta" << codec("tta") << "TTA" << 16 << 44100 << 2 << 16;
}

// Catches a format that libsox's refusal leaves unconverted, samples out of place (a lost
// block, a shifted start, swapped channels, a wrong scale), an output of the wrong length,
// and a probe that shows something other than the decoder that converts.
void TstFfmpegDecoding::decodes()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, encode);
    QFETCH(QString, formatLabel);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, outBits);

    const QString input = m_dir.filePath(fileName);
    QCOMPARE(runFfmpeg(QStringList{QStringLiteral("-i"), m_source} + encode + QStringList{input}), QString());
    const QString reference = m_dir.filePath(fileName + QStringLiteral(".ref.wav"));
    QCOMPARE(runFfmpeg({QStringLiteral("-i"), input, QStringLiteral("-map"), QStringLiteral("0:a:0"),
                        QStringLiteral("-c:a"), QStringLiteral("pcm_s32le"), reference}), QString());
    const QString oracle = m_dir.filePath(fileName + QStringLiteral(".raw"));
    QCOMPARE(soxOracleRaw(reference, oracle, rate, channels, outBits), QString());

    AudioFormat format;
    QString error;
    QVERIFY2(probeAudioFormat(input, &format, &error), qPrintable(error));
    QVERIFY(format.viaFfmpeg);
    QCOMPARE(format.fileType.isEmpty() ? format.encoding : format.encoding + QStringLiteral(" in ") + format.fileType,
             formatLabel);
    QCOMPARE(int(format.bitsPerSample), bits);
    QVERIFY(format.durationSeconds > 0.9 && format.durationSeconds < 1.2);

    const QString output = m_dir.filePath(fileName + QStringLiteral(".out.wav"));
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output, rate, channels, outBits), &report), int(kConverted));
    QVERIFY2(report.reason.isEmpty(), qPrintable(report.reason));
    QCOMPARE(report.warnings, QStringList());
    QVERIFY(report.input.viaFfmpeg);
    QCOMPARE(canonicalHeaderProblem(output, channels, rate, outBits), QString());

    const WavReading reading = readWav(output, oracle);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.samples, reading.oracleSamples);
    QVERIFY(reading.samples > 0);
    // Both sides resample with libsox's own "rate"; what may differ is the dither of the
    // last bit (our 16-bit outputs of lossy codecs are dithered) and rounding: about 80 dB
    // below a half-scale tone at 16 bits. A sample of shift alone costs more than 30 dB,
    // a lost block or swapped channels far more, so 60 dB separates the two.
    qDebug() << "SNR" << reading.snrDb << "dB";
    QVERIFY2(reading.snrDb > 60, qPrintable(QStringLiteral("SNR %1 dB").arg(reading.snrDb)));
}

void TstFfmpegDecoding::refusals_data()
{
    QTest::addColumn<QStringList>("make");   // the ffmpeg arguments that write the file
    QTest::addColumn<QString>("reason");

    QTest::addRow("a video without sound")
        << QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=64x48:rate=10:duration=1"), QStringLiteral("-c:v"),
                       QStringLiteral("mpeg4"), QStringLiteral("-f"), QStringLiteral("mp4")}
        << "This file holds no audio stream.";
}

// A file FFmpeg recognises but cannot convert fails with its own reason, and nothing is
// written.
void TstFfmpegDecoding::refusals()
{
    QFETCH(QStringList, make);
    QFETCH(QString, reason);

    const QString input = m_dir.filePath(QStringLiteral("refused-") + QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(runFfmpeg(make + QStringList{input}), QString());
    const QString output = input + QStringLiteral(".out.wav");
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output, 44100, 2, 16), &report), int(kInputNotOpened));
    QCOMPARE(report.reason, reason);
    QVERIFY(!QFile::exists(output));
    AudioFormat format;
    QString error;
    QVERIFY(!probeAudioFormat(input, &format, &error));
    QCOMPARE(error, reason);
}

// Catches a conversion that stays silent while it decodes a stream of unknown length (a
// browser's WebM recording states none): the worker's supervisor would take the silence
// for a hung decoder and kill it.
void TstFfmpegDecoding::liveRecordingWithoutALengthReportsProgress()
{
    const QString input = m_dir.filePath(QStringLiteral("live.webm"));
    // Written to a pipe, the WebM file cannot be given its duration afterwards.
    QProcess ffmpeg;
    ffmpeg.setStandardOutputFile(input);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=120:sample_rate=48000"), QStringLiteral("-ac"),
                  QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-f"),
                  QStringLiteral("webm"), QStringLiteral("pipe:1")});
    QVERIFY(ffmpeg.waitForFinished(120000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    AudioFormat format;
    QString error;
    QVERIFY2(probeAudioFormat(input, &format, &error), qPrintable(error));
    QVERIFY(format.durationSeconds < 0);   // the premise: no length known

    QList<double> fractions;
    ConvertControl control;
    control.progress = [&](double f) { fractions << f; };
    ConvertReport report;
    const QString output = m_dir.filePath(QStringLiteral("live.out.wav"));
    QCOMPARE(m_converter.convert(params(input, output, 22050, 2, 16), &report, control), int(kConverted));
    QCOMPARE(report.warnings, QStringList());
    QVERIFY2(fractions.size() >= 3, qPrintable(QString::number(fractions.size())));
    QCOMPARE(fractions.last(), 1.0);
    fractions.removeLast();
    for (double f : fractions)
        QCOMPARE(f, 0.0);
    QCOMPARE(readWav(output).frames, qint64(120 * 22050));
}

QTEST_GUILESS_MAIN(TstFfmpegDecoding)
#include "tst_ffmpegdecoding.moc"
