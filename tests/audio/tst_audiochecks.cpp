/*
 * Each _data function below fills rows that the slot of the same name fetches with QFETCH. For the
 * string columns, an empty value means the function under test must return an empty reason. Any
 * other value must appear somewhere in the returned reason, so the wording around it is free to
 * change. The checks only compare values passed in, with no files involved. QTEST_APPLESS_MAIN
 * runs the slots without creating an application object.
 */
#include "audio/convertreport.h"
#include "audio/inputcheck.h"
#include "audio/targetformat.h"
#include "audio/soxchain.h"

#include <QtTest>

#include <limits>

// The plain decisions taken before libsox runs: which inputs are refused, which output
// formats can be written, when the rate changes, and how a report travels as a map.
class TstAudioChecks : public QObject
{
    Q_OBJECT
private slots:
    void declaredInput_data();
    void declaredInput();
    void outputParams_data();
    void outputParams();
    void rateRatio_data();
    void rateRatio();
    void rateChange_data();
    void rateChange();
    void reportSurvivesItsMap();
};

void TstAudioChecks::declaredInput_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<unsigned>("channels");
    QTest::addColumn<quint64>("length");
    QTest::addColumn<unsigned>("bits");
    QTest::addColumn<bool>("uncompressed");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("problem");   // part of the reason; empty: accepted

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The length counts samples over all channels: 88200 samples of 2 bytes are 176400 bytes,
    // within a file of 176444.
    QTest::addRow("CD audio") << 44100.0 << 2u << quint64(88200) << 16u << true << qint64(176444) << "";
    // 100 samples at 2 bytes are 200 bytes, equal to the file size, and that passes; the samples
    // may fill the whole file.
    QTest::addRow("length exactly filling the file") << 8000.0 << 1u << quint64(100) << 16u << true << qint64(200) << "";
    QTest::addRow("one sample more than the file holds") << 8000.0 << 1u << quint64(101) << 16u << true << qint64(200) << "truncated";
    // 1000 samples at 3 bytes are 3000 bytes, one more than the 2999-byte file.
    QTest::addRow("24-bit samples take 3 bytes") << 48000.0 << 2u << quint64(1000) << 24u << true << qint64(2999) << "truncated";
    // File size is compared only for uncompressed data with a nonzero length; a length of 0 is not
    // judged against the size.
    QTest::addRow("compressed length is not judged by size") << 44100.0 << 2u << quint64(1000000) << 16u << false << qint64(500) << "";
    QTest::addRow("unknown length") << 44100.0 << 2u << quint64(0) << 16u << true << qint64(500) << "";
    QTest::addRow("length that would overflow") << 44100.0 << 2u << quint64(1) << 0u << true << qint64(10) << "";
    // The maximum quint64 sample count at 4 bytes each does not fit in 64 bits. It must still
    // count as truncated instead of wrapping round to a small byte count.
    QTest::addRow("huge length") << 44100.0 << 2u << std::numeric_limits<quint64>::max() << 32u << true << qint64(1000) << "truncated";
    // Rates from 1 Hz to 10 MHz inclusive pass. Rates below or above that, and NaN, are refused,
    // and the reason quotes the rate.
    QTest::addRow("1 Hz is the lowest rate") << 1.0 << 1u << quint64(0) << 16u << true << qint64(100) << "";
    QTest::addRow("below 1 Hz") << 0.5 << 1u << quint64(0) << 16u << true << qint64(100) << "sample rate of 0.5 Hz";
    QTest::addRow("10 MHz is the highest rate") << 10e6 << 1u << quint64(0) << 16u << true << qint64(100) << "";
    QTest::addRow("above 10 MHz") << 10e6 + 1 << 1u << quint64(0) << 16u << true << qint64(100) << "sample rate of 10000001 Hz";
    QTest::addRow("rate that is not a number") << nan << 1u << quint64(0) << 16u << true << qint64(100) << "sample rate";
    QTest::addRow("no channels") << 44100.0 << 0u << quint64(0) << 16u << true << qint64(100) << "declares 0 channels";
    // Channel counts from 1 to 64 pass; 0 and 65 are refused with the count in the reason.
    QTest::addRow("64 channels") << 44100.0 << 64u << quint64(0) << 16u << true << qint64(100) << "";
    QTest::addRow("65 channels") << 44100.0 << 65u << quint64(0) << 16u << true << qint64(100) << "declares 65 channels";
}

// Catches damaged headers reaching libsox, where an absurd rate hangs the rate effect.
void TstAudioChecks::declaredInput()
{
    QFETCH(double, rate);
    QFETCH(unsigned, channels);
    QFETCH(quint64, length);
    QFETCH(unsigned, bits);
    QFETCH(bool, uncompressed);
    QFETCH(qint64, fileSize);
    QFETCH(QString, problem);

    DeclaredInput in;
    in.sampleRate = rate;
    in.channels = channels;
    in.lengthSamples = length;
    in.bitsPerSample = bits;
    in.uncompressed = uncompressed;
    in.fileSize = fileSize;
    const QString reason = declaredInputProblem(in);
    if (problem.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.contains(problem), qPrintable(reason));
}

void TstAudioChecks::outputParams_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("problem");

    // addRow formats its tag like printf, which names the rows 8 bits to 32 bits. These four
    // depths pass, while 12 and 0 are refused.
    for (int bits : {8, 16, 24, 32})
        QTest::addRow("%d bits", bits) << 44100 << 2 << bits << "";
    QTest::addRow("12 bits") << 44100 << 2 << 12 << "12 bits per sample";
    QTest::addRow("0 bits") << 44100 << 2 << 0 << "0 bits per sample";
    QTest::addRow("no channels") << 44100 << 0 << 16 << "0 output channels";
    QTest::addRow("65 channels") << 44100 << 65 << 16 << "65 output channels";
    QTest::addRow("rate 0") << 0 << 2 << 16 << "0 Hz";
    QTest::addRow("rate above 10 MHz") << 20000000 << 2 << 16 << "20000000 Hz";
    // For output the highest rate is 768000 Hz, well under the 10 MHz accepted for input. 0 and
    // 20000000 are refused.
    QTest::addRow("768000 Hz is the highest rate") << 768000 << 2 << 16 << "";
    QTest::addRow("768001 Hz is past it") << 768001 << 2 << 16 << "768001 Hz";
    QTest::addRow("64 channels is the most") << 44100 << 64 << 16 << "";
}

// Catches an output format that libsox would silently write as something else.
void TstAudioChecks::outputParams()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QString, problem);

    ConvertParams p;
    // Each int is cast to the width of its ConvertParams field before the check sees it.
    p.sampleRate = quint32(rate);
    p.channels = quint8(channels);
    p.bitsPerSample = quint8(bits);
    const QString reason = targetFormatProblem(p.sampleRate, p.channels, p.bitsPerSample);
    if (problem.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.contains(problem), qPrintable(reason));
}

void TstAudioChecks::rateRatio_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::addColumn<bool>("refused");

    // Both directions are checked: 8000 to 192000 is a factor of 24 either way.
    QTest::addRow("8 kHz up to 192 kHz") << 8000.0 << 192000.0 << false;
    QTest::addRow("192 kHz down to 8 kHz") << 192000.0 << 8000.0 << false;
    // 192000 / 46.875 is exactly 4096 and still passes. The refused rows step by factors of 96000
    // and 10000.
    QTest::addRow("ratio of exactly 4096") << 46.875 << 192000.0 << false;
    QTest::addRow("2 Hz up to 192 kHz") << 2.0 << 192000.0 << true;
    QTest::addRow("10 MHz down to 1 kHz") << 10e6 << 1000.0 << true;
}

// Catches a damaged header's rate driving libsox's rate filter to hundreds of MiB.
void TstAudioChecks::rateRatio()
{
    QFETCH(double, in);
    QFETCH(double, out);
    QFETCH(bool, refused);
    const QString reason = rateRatioProblem(in, out);
    QCOMPARE(!reason.isEmpty(), refused);
    if (refused)
        QVERIFY2(reason.contains(QStringLiteral("too large a step")), qPrintable(reason));
}

void TstAudioChecks::rateChange_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::addColumn<bool>("changes");

    QTest::addRow("same rate") << 44100.0 << 44100.0 << false;
    QTest::addRow("1 Hz up") << 44100.0 << 44101.0 << false;
    QTest::addRow("1 Hz down") << 44101.0 << 44100.0 << false;
    // 44101.5 - 44100 = 1.5, past the tolerance, so this pair needs a rate change.
    QTest::addRow("1.5 Hz") << 44100.0 << 44101.5 << true;
    QTest::addRow("48 kHz to 44.1 kHz") << 48000.0 << 44100.0 << true;
    QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 44100.0 << false;
}

// Catches resampling added for a difference of 1 Hz or less, or for a NaN rate.
void TstAudioChecks::rateChange()
{
    QFETCH(double, in);
    QFETCH(double, out);
    QFETCH(bool, changes);
    QCOMPARE(needsRateChange(in, out), changes);
}

// Catches a field lost or renamed on its way between processes.
void TstAudioChecks::reportSurvivesItsMap()
{
    ConvertReport r;
    r.reason = QStringLiteral("cannot write the output: No space left on device");
    r.outputPath = QStringLiteral("/music/out.wav");
    // 5000000000 is above the 32-bit range, so the value that comes back must still be a 64-bit
    // count.
    r.clippedSamples = 5000000000ull;
    r.dithered = true;
    // A fractional rate checks that the rate survives as a double and is not rounded.
    r.input.sampleRate = 44100.5;
    r.input.channels = 6;
    r.input.bitsPerSample = 24;
    r.input.encoding = QStringLiteral("FLAC");
    r.input.fileType = QStringLiteral("flac");
    r.input.lengthSamples = 1234567;
    r.input.durationSeconds = 4.67;
    r.input.viaFfmpeg = true;
    r.warnings = QStringList{QStringLiteral("The input ends early: 2,240 of 100,000 frames were converted.")};

    const QVariantMap map = r.toMap();
    // QVariantMap keeps its keys sorted, so keys() comes back in alphabetical order. The list pins
    // both the set of keys and their spelling.
    QCOMPARE(map.keys(), (QStringList{"clippedSamples", "dithered", "input", "outputPath", "reason", "warnings"}));
    // The input map's keys are not the field names: sampleRate travels as rate and bitsPerSample
    // as bits.
    QCOMPARE(map.value("input").toMap().keys(),
             (QStringList{"bits", "channels", "durationSeconds", "encoding", "fileType", "lengthSamples", "rate",
                          "viaFfmpeg"}));
    const ConvertReport back = ConvertReport::fromMap(map);
    QCOMPARE(back.reason, r.reason);
    QCOMPARE(back.outputPath, r.outputPath);
    QCOMPARE(back.clippedSamples, r.clippedSamples);
    QCOMPARE(back.dithered, r.dithered);
    QCOMPARE(back.input.sampleRate, r.input.sampleRate);
    QCOMPARE(back.input.channels, r.input.channels);
    QCOMPARE(back.input.bitsPerSample, r.input.bitsPerSample);
    QCOMPARE(back.input.encoding, r.input.encoding);
    QCOMPARE(back.input.fileType, r.input.fileType);
    QCOMPARE(back.input.lengthSamples, r.input.lengthSamples);
    QCOMPARE(back.input.durationSeconds, r.input.durationSeconds);
    QCOMPARE(back.input.viaFfmpeg, r.input.viaFfmpeg);
    QCOMPARE(back.warnings, r.warnings);

    // An empty map gives a duration of -1.0 rather than 0, and a length of 0.
    const AudioFormat empty = AudioFormat::fromMap({});
    QCOMPARE(empty.durationSeconds, -1.0);
    QCOMPARE(empty.lengthSamples, quint64(0));
}

QTEST_APPLESS_MAIN(TstAudioChecks)
#include "tst_audiochecks.moc"
