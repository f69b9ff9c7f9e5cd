/*
 * Tests a Resampling converter's successful conversions by generating input audio, converting it
 * and checking the report, the output header and the samples. Most cases build a tone with
 * makeTone and have the sox command line write a raw oracle of the same conversion. They then run
 * m_converter.convert and compare the result through canonicalHeaderProblem and readWav. Every
 * case writes under the one m_dir, so initTestCase must succeed first. All cases share the single
 * m_converter, so state carried from one conversion to the next would show up in later cases. A
 * few cases write their own WAV bytes or read the payload directly after a 44-byte header.
 */
#include "audio/resampling.h"
#include "tests/support/audiofixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Conversions that succeed: the formats asked for, the samples the sox command line
// produces for the same conversion, and the header the output declares.
class TstResampling : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void matrix_data();
    void matrix();
    void inputFormats_data();
    void inputFormats();
    void compressedFilesInARow();
    void eightBitSilenceIsMidScale();
    void rateWithinOneHzIsNotResampled();
    void wavOfUnknownLengthConverts();
    void dither_data();
    void dither();
    void ditherIsRepeatable();
    void progressIsReportedAndEndsAtOne();

private:
    // Packs the five values into ConvertParams, narrowing rate to quint32 and channels and bits to
    // quint8; every value the tests pass fits those types.
    ConvertParams params(const QString &input, const QString &output, int rate, int channels, int bits) const;
    // Lists every regular, hidden and system file in the directory, sorted by name, so the
    // comparison against a literal list has a fixed order.
    QStringList filesIn(const QString &dir) const;

    // Holds every input, oracle and output the tests write, either in per-row subdirectories or
    // under distinct file names.
    QTemporaryDir m_dir;
    // Shared by all test functions, so compressedFilesInARow and ditherIsRepeatable exercise what
    // carries over between calls on one object.
    Resampling m_converter;
};

ConvertParams TstResampling::params(const QString &input, const QString &output, int rate, int channels,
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

QStringList TstResampling::filesIn(const QString &dir) const
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void TstResampling::initTestCase()
{
    // QtTest runs no test function after initTestCase fails, so an unusable temporary directory
    // stops the run here.
    QVERIFY(m_dir.isValid());
}

void TstResampling::matrix_data()
{
    // The rows cover raising and lowering the rate, mixing six channels down to two or one,
    // spreading one channel to two or six, widening and narrowing depth, and one row where nothing
    // changes.
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("inChannels");
    QTest::addColumn<int>("inBits");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("outChannels");
    QTest::addColumn<int>("outBits");

    QTest::addRow("8 kHz mono 16-bit up to 44.1 kHz stereo 16-bit") << 8000 << 1 << 16 << 44100 << 2 << 16;
    QTest::addRow("22.05 kHz stereo 8-bit to 48 kHz stereo 24-bit") << 22050 << 2 << 8 << 48000 << 2 << 24;
    QTest::addRow("44.1 kHz stereo 16-bit widened to 24-bit") << 44100 << 2 << 16 << 44100 << 2 << 24;
    QTest::addRow("48 kHz stereo 24-bit to 44.1 kHz 16-bit") << 48000 << 2 << 24 << 44100 << 2 << 16;
    QTest::addRow("96 kHz 6 channels 24-bit to 48 kHz stereo 16-bit") << 96000 << 6 << 24 << 48000 << 2 << 16;
    QTest::addRow("192 kHz stereo 32-bit to 96 kHz stereo 32-bit") << 192000 << 2 << 32 << 96000 << 2 << 32;
    QTest::addRow("44.1 kHz mono 16-bit to 192 kHz 6 channels 32-bit") << 44100 << 1 << 16 << 192000 << 6 << 32;
    QTest::addRow("48 kHz stereo 16-bit down to 8 kHz mono 8-bit") << 48000 << 2 << 16 << 8000 << 1 << 8;
    QTest::addRow("22.05 kHz 6 channels 16-bit mixed to mono") << 22050 << 6 << 16 << 22050 << 1 << 16;
    QTest::addRow("96 kHz mono 32-bit to 22.05 kHz stereo 8-bit") << 96000 << 1 << 32 << 22050 << 2 << 8;
    QTest::addRow("8 kHz 6 channels 8-bit to 192 kHz stereo 24-bit") << 8000 << 6 << 8 << 192000 << 2 << 24;
    QTest::addRow("48 kHz stereo 24-bit kept as it is") << 48000 << 2 << 24 << 48000 << 2 << 24;
}

// Catches wrong header fields, a file longer or shorter than its header, signed 8-bit
// data, wrong channel or rate handling, and sample data that sox would not produce.
void TstResampling::matrix()
{
    QFETCH(int, inRate);
    QFETCH(int, inChannels);
    QFETCH(int, inBits);
    QFETCH(int, outRate);
    QFETCH(int, outChannels);
    QFETCH(int, outBits);

    // Turns the data tag into a directory name, e.g. "48 kHz stereo 24-bit kept as it is" becomes
    // matrix-48_kHz_stereo_24-bit_kept_as_it_is.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString dir = m_dir.filePath(QStringLiteral("matrix-") + tag);
    QVERIFY(QDir().mkpath(dir));
    const QString input = dir + QStringLiteral("/in.wav");
    const QString output = dir + QStringLiteral("/out.wav");
    const QString oracle = dir + QStringLiteral("/oracle.raw");
    Tone tone;
    tone.rate = inRate;
    tone.channels = inChannels;
    tone.bits = inBits;
    // The fixtures return an empty string on success and a message otherwise, so a failed QCOMPARE
    // prints the fixture's error.
    QCOMPARE(makeTone(input, tone), QString());
    QCOMPARE(soxOracleRaw(input, oracle, outRate, outChannels, outBits), QString());

    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output, outRate, outChannels, outBits), &report), int(kConverted));
    QCOMPARE(report.reason, QString());
    QCOMPARE(report.outputPath, output);
    QCOMPARE(report.input.sampleRate, double(inRate));
    QCOMPARE(report.input.channels, unsigned(inChannels));
    QCOMPARE(report.input.bitsPerSample, unsigned(inBits));
    // Dither is expected exactly when depth drops, e.g. 24 to 16 bits is dithered but 8 to 24 and
    // 32 to 32 are not.
    QCOMPARE(report.dithered, outBits < inBits);
    QCOMPARE(canonicalHeaderProblem(output, outChannels, outRate, outBits), QString());

    const WavReading read = readWav(output, oracle);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.channels, outChannels);
    QCOMPARE(read.rate, outRate);
    QCOMPARE(read.sampleWidth, outBits / 8);
    // Equal counts mean the converter wrote exactly as many samples as sox, so resampling lengths
    // must agree too.
    QCOMPARE(read.samples, read.oracleSamples);
    QVERIFY(read.samples > 0);
    // Dither adds up to about two steps of noise that the oracle, made without dither,
    // does not have.
    const qint64 tolerance = report.dithered ? 3 : 1;
    QVERIFY2(read.maxDifference <= tolerance,
             qPrintable(QStringLiteral("differs from sox by %1 steps").arg(read.maxDifference)));
    // 2^(outBits-1) is the largest magnitude, e.g. 32768 at 16 bits, so the peak must exceed 3276;
    // at 8 bits 128 gives a threshold of 12.
    const qint64 fullScale = qint64(1) << (outBits - 1);
    QVERIFY2(read.peak > fullScale / 10, "the output is close to silence");
    // Exactly these three files may remain, so any file the converter leaves beside its output
    // fails the row.
    QCOMPARE(filesIn(dir), (QStringList{QStringLiteral("in.wav"), QStringLiteral("oracle.raw"), QStringLiteral("out.wav")}));
}

void TstResampling::inputFormats_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("bits");            // 0: the format's own default
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("fileType");    // as the report names it
    QTest::addColumn<bool>("declaresLength"); // whether the header gives the length

    QTest::addRow("16-bit WAV") << "in.wav" << 16 << "" << "wav" << true;
    QTest::addRow("24-bit extensible WAV") << "in.wav" << 24 << "" << "wav" << true;
    QTest::addRow("32-bit float WAV") << "in.wav" << 32 << "floating-point" << "wav" << true;
    QTest::addRow("8-bit WAV") << "in.wav" << 8 << "" << "wav" << true;
    QTest::addRow("FLAC") << "in.flac" << 16 << "" << "flac" << true;
    QTest::addRow("AIFF") << "in.aiff" << 16 << "" << "aiff" << true;
    QTest::addRow("Ogg Vorbis") << "in.ogg" << 0 << "" << "vorbis" << true;
    QTest::addRow("Sun AU") << "in.au" << 16 << "" << "au" << true;
    QTest::addRow("16-bit Creative VOC") << "in.voc" << 16 << "" << "voc" << false;
    QTest::addRow("8-bit Creative VOC") << "in.voc" << 8 << "" << "voc" << false;
}

// Catches an input format that libsox reads but the chain or the re-wrap mishandles.
void TstResampling::inputFormats()
{
    QFETCH(QString, fileName);
    QFETCH(int, bits);
    QFETCH(QString, encoding);
    QFETCH(QString, fileType);
    QFETCH(bool, declaresLength);

    // Unlike matrix, the tag is used as it is, so these directory names keep their spaces.
    const QString dir = m_dir.filePath(QStringLiteral("input-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    const QString input = dir + QLatin1Char('/') + fileName;
    Tone tone;
    tone.rate = 48000;
    tone.bits = bits;
    tone.encoding = encoding;
    QCOMPARE(makeTone(input, tone), QString());
    // Checks that the fixture really wrote the extensible layout: the little-endian 16-bit format
    // tag at byte 20 of a canonical header must be 0xFFFE.
    if (QTest::currentDataTag() == QByteArray("24-bit extensible WAV")) {
        QFile in(input);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(qFromLittleEndian<quint16>(in.read(22).constData() + 20), quint16(0xFFFE));
    }
    const QString output = dir + QStringLiteral("/out.wav");
    const QString oracle = dir + QStringLiteral("/oracle.raw");
    // Every input format goes to the same 44.1 kHz stereo 16-bit target, so only the reading side
    // varies between rows.
    QCOMPARE(soxOracleRaw(input, oracle, 44100, 2, 16), QString());

    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output, 44100, 2, 16), &report), int(kConverted));
    QCOMPARE(report.warnings, QStringList());   // a whole, clean file is no damaged one
    // The conversion must not take the path the report marks as viaFfmpeg.
    QVERIFY(!report.input.viaFfmpeg);
    QCOMPARE(report.input.fileType, fileType);
    QVERIFY(!report.input.encoding.isEmpty());
    if (declaresLength)
        QVERIFY(qAbs(report.input.durationSeconds - 0.1) < 0.01);
    else
        QVERIFY(report.input.durationSeconds < 0);   // unknown
    QCOMPARE(canonicalHeaderProblem(output, 2, 44100, 16), QString());
    const WavReading read = readWav(output, oracle);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.samples, read.oracleSamples);
    QVERIFY2(read.maxDifference <= (report.dithered ? 3 : 1), qPrintable(QString::number(read.maxDifference)));
}

// Catches libsox being shut down and started again between files, which crashes the
// process on the second file whose format comes from a plug-in.
void TstResampling::compressedFilesInARow()
{
    const QString dir = m_dir.filePath(QStringLiteral("in-a-row"));
    QVERIFY(QDir().mkpath(dir));
    // FLAC and Ogg alternate across five files on the same converter, so each plug-in format is
    // opened again after another one.
    const QStringList names{"a.flac", "b.flac", "c.ogg", "d.ogg", "e.flac"};
    for (const QString &name : names) {
        QCOMPARE(makeTone(dir + QLatin1Char('/') + name, Tone()), QString());
        const QString output = dir + QLatin1Char('/') + name + QStringLiteral(".wav");
        ConvertReport report;
        QCOMPARE(m_converter.convert(params(dir + QLatin1Char('/') + name, output, 22050, 1, 16), &report),
                 int(kConverted));
        QCOMPARE(canonicalHeaderProblem(output, 1, 22050, 16), QString());
    }
}

// Catches signed 8-bit samples behind an 8-bit header: WAV's silence is 0x80.
void TstResampling::eightBitSilenceIsMidScale()
{
    const QString input = m_dir.filePath(QStringLiteral("silence.wav"));
    const QString output = m_dir.filePath(QStringLiteral("silence8.wav"));
    // Makes 0.05 s of silence with sox's null input and no dither (-D); at 8000 Hz mono 8-bit that
    // is 400 one-byte samples.
    QCOMPARE(runSox({"-D", "-n", "-r", "8000", "-c", "1", "-b", "8", input, "trim", "0", "0.05"}), QString());
    QCOMPARE(m_converter.convert(params(input, output, 8000, 1, 8)), int(kConverted));
    QFile out(output);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Skips the 44 bytes of a canonical header so that only sample bytes remain.
    const QByteArray payload = out.readAll().mid(44);
    QCOMPARE(payload.size(), 400);
    QCOMPARE(payload, QByteArray(400, '\x80'));
}

// Catches a rate effect added for a difference of 1 Hz or less.
void TstResampling::rateWithinOneHzIsNotResampled()
{
    const QString input = m_dir.filePath(QStringLiteral("nearly.wav"));
    const QString output = m_dir.filePath(QStringLiteral("nearly-out.wav"));
    Tone tone;
    tone.seconds = 0.5;
    QCOMPARE(makeTone(input, tone), QString());
    // Asks for 44101 Hz, which must only change the header's rate field, while the sample bytes
    // stay identical to the input's.
    QCOMPARE(m_converter.convert(params(input, output, 44101, 2, 16)), int(kConverted));
    QCOMPARE(canonicalHeaderProblem(output, 2, 44101, 16), QString());
    QFile in(input), out(output);
    QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().mid(44), in.readAll().mid(44));
}

// Catches a recording whose data size was never filled in (0xFFFFFFFF, as streaming
// recorders leave it) refused as truncated: its samples simply run to the end.
void TstResampling::wavOfUnknownLengthConverts()
{
    const QString input = m_dir.filePath(QStringLiteral("streamed.wav"));
    const QString output = m_dir.filePath(QStringLiteral("streamed-out.wav"));
    // Fills 2000 bytes with i*13 truncated to a byte, e.g. i=20 gives 260, stored as 4; that is
    // 1000 mono 16-bit samples, or 0.125 s at 8 kHz.
    QByteArray samples(2000, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 13);
    // RIFF and data sizes 0xFFFFFFFF; mono 8 kHz 16-bit.
    const QByteArray header = QByteArray::fromHex("52494646ffffffff57415645666d7420100000000100010040"
                                                  "1f0000803e00000200100064617461ffffffff");
    {
        QFile in(input);
        QVERIFY(in.open(QIODevice::WriteOnly));
        // The enclosing scope closes the file before convert opens it, so all bytes are on disk.
        in.write(header + samples);
    }
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output, 8000, 1, 16), &report), int(kConverted));
    QCOMPARE(canonicalHeaderProblem(output, 1, 8000, 16), QString());
    QFile out(output);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Rate, channels and depth all match the input, so all 2000 sample bytes must come through
    // unchanged up to the end of the file.
    QCOMPARE(out.readAll().mid(44), samples);
}

void TstResampling::dither_data()
{
    QTest::addColumn<int>("inBits");
    QTest::addColumn<int>("outBits");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<bool>("dithered");

    // Rows with and without a rate change show that dither follows the depth drop alone, not
    // resampling.
    QTest::addRow("24 to 16 bits is dithered") << 24 << 16 << 44100 << true;
    QTest::addRow("24 to 16 bits with resampling is dithered") << 24 << 16 << 48000 << true;
    QTest::addRow("16 to 8 bits is dithered") << 16 << 8 << 44100 << true;
    QTest::addRow("16 to 16 bits is not") << 16 << 16 << 44100 << false;
    QTest::addRow("16 to 16 bits with resampling is not") << 16 << 16 << 48000 << false;
    QTest::addRow("16 to 24 bits is not") << 16 << 24 << 44100 << false;
    QTest::addRow("32 to 32 bits is not") << 32 << 32 << 44100 << false;
}

// Catches dither missing where precision drops and added where nothing is lost.
void TstResampling::dither()
{
    QFETCH(int, inBits);
    QFETCH(int, outBits);
    QFETCH(int, outRate);
    QFETCH(bool, dithered);

    const QString input = m_dir.filePath(QStringLiteral("dither-in.wav"));
    const QString output = m_dir.filePath(QStringLiteral("dither-out.wav"));
    Tone tone;
    tone.bits = inBits;
    QCOMPARE(makeTone(input, tone), QString());
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output, outRate, 2, outBits), &report), int(kConverted));
    QCOMPARE(report.dithered, dithered);
    // Only rows that keep both rate and depth can be compared byte for byte with the input.
    if (!dithered && outRate == 44100 && outBits == inBits) {
        // Nothing changes: the samples are the input's own, whatever its header was.
        QFile in(input), out(output);
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly));
        const QByteArray samples = out.readAll().mid(44);
        // 4410 stereo frames, e.g. 4410*2*2 = 17640 bytes at 16 bits and 35280 at 32 bits.
        QCOMPARE(samples.size(), 4410 * 2 * outBits / 8);
        // Taking the input's last bytes with right() skips whatever header it has, whether
        // canonical, extensible or float.
        QCOMPARE(samples, in.readAll().right(samples.size()));
    }
}

// Catches dither noise that depends on what was converted before in the same process:
// parallel workers must write the same bytes as one process converting in sequence.
void TstResampling::ditherIsRepeatable()
{
    const QString input = m_dir.filePath(QStringLiteral("repeat-in.wav"));
    const QString other = m_dir.filePath(QStringLiteral("repeat-other.wav"));
    Tone tone;
    tone.bits = 24;
    QCOMPARE(makeTone(input, tone), QString());
    // The file in between gets a different length and format so that it differs from the repeated
    // conversion in every respect.
    tone.seconds = 0.37;
    QCOMPARE(makeTone(other, tone), QString());

    const QString first = m_dir.filePath(QStringLiteral("repeat-1.wav"));
    const QString between = m_dir.filePath(QStringLiteral("repeat-between.wav"));
    const QString second = m_dir.filePath(QStringLiteral("repeat-2.wav"));
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, first, 44100, 2, 16), &report), int(kConverted));
    QVERIFY(report.dithered);
    // This conversion sits between two identical dithered ones; its output is not checked, only
    // its effect on the second.
    QCOMPARE(m_converter.convert(params(other, between, 22050, 1, 8)), int(kConverted));
    QCOMPARE(m_converter.convert(params(input, second, 44100, 2, 16)), int(kConverted));
    QFile a(first), b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    QVERIFY(bytes.size() > 44);
    // The whole file, header included, must match, so the same input gives the same dither
    // whatever ran before.
    QCOMPARE(b.readAll(), bytes);
}

// Catches progress that is never reported, runs backwards, floods the caller or never
// reaches the end.
void TstResampling::progressIsReportedAndEndsAtOne()
{
    const QString input = m_dir.filePath(QStringLiteral("progress-in.wav"));
    const QString output = m_dir.filePath(QStringLiteral("progress-out.wav"));
    Tone tone;
    tone.rate = 96000;
    tone.bits = 24;
    // Twenty seconds of 96 kHz 24-bit gives a conversion long enough to report progress several
    // times.
    tone.seconds = 20;
    QCOMPARE(makeTone(input, tone), QString());

    QList<double> fractions;
    ConvertControl control;
    // Every reported fraction is appended in order; the lambda captures the list by reference.
    control.progress = [&](double f) { fractions << f; };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_converter.convert(params(input, output, 44100, 2, 16), nullptr, control), int(kConverted));
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY2(fractions.size() >= 2, qPrintable(QString::number(fractions.size())));
    // Allows two reports, plus at most 20 per elapsed second, plus one; e.g. a 1.5 s conversion
    // may report at most 2+30+1 = 33 times.
    QVERIFY(fractions.size() <= 2 + int(seconds * 20) + 1);
    // The last report must be exactly 1.0, not merely close to it.
    QCOMPARE(fractions.last(), 1.0);
    // Each fraction must be at least the one before it; equal values are accepted.
    for (int i = 1; i < fractions.size(); ++i)
        QVERIFY(fractions.at(i) >= fractions.at(i - 1));
}

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TstResampling)
#include "tst_resampling.moc"
