// The TPDF dither against the sox command line's own dither on the same samples.

#include "audio/soxruntime.h"
#include "audio/tpdfdither.h"
#include "tests/support/audiofixtures.h"
#include "tests/support/effectchain.h"
#include "tests/support/files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sox.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 8000;


// Raw signed 24-bit little-endian samples as libsox holds them: in the top 24 bits.
std::vector<qint32> samplesOf24(const QByteArray &raw)
{
    std::vector<qint32> samples(raw.size() / 3);
    const auto *b = reinterpret_cast<const unsigned char *>(raw.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint32(std::uint32_t(b[3 * i]) << 8 | std::uint32_t(b[3 * i + 1]) << 16
                            | std::uint32_t(b[3 * i + 2]) << 24);
    return samples;
}

// Raw signed little-endian samples of `bits` (8 or 16), as plain integers.
std::vector<qint32> samplesOf(const QByteArray &raw, int bits)
{
    const int width = bits / 8;
    std::vector<qint32> samples(raw.size() / width);
    const auto *b = reinterpret_cast<const unsigned char *>(raw.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = width == 1 ? qint32(qint8(b[i])) : qint32(qint16(b[2 * i] | b[2 * i + 1] << 8));
    return samples;
}

using ChainResult = EffectRun;

// Converts a file to 16 bits through input -> the given dither effect -> output, with
// libsox's global generator starting from `seed`; the dither is given `ditherOptions`.
ChainResult ditherFile(const QString &from, const QString &to, const sox_effect_handler_t *dither,
                       sox_int32_t seed, const QStringList &ditherOptions = {})
{
    sox_get_globals()->ranqd1 = seed;
    return runThroughEffect(from, to, dither, ditherOptions, 0, 16);
}

} // namespace

class TestTpdfDither : public QObject
{
    Q_OBJECT

private slots:
    void matchesSox_data();
    void matchesSox();
    void effectMatchesLibsoxDither();
    void effectWhereNeededMatchesLibsoxDither();
};

void TestTpdfDither::matchesSox_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QStringList>("synth");   // what sox generates, after "-n"
    QTest::addColumn<bool>("clips");          // whether the dither must clip some samples
    QTest::addColumn<bool>("whereNeeded");    // only where samples hold bits to take away

    const QStringList quiet{"synth", "1", "whitenoise", "gain", "-20"};
    const QStringList tones{"synth", "1", "sine", "300", "sine", "1234", "sine", "50", "gain", "-1"};
    // A square wave driven past full scale sits on both extremes, where the added noise
    // must clip.
    const QStringList fullScale{"synth", "0.5", "square", "100", "gain", "6"};
    QTest::newRow("mono, 16 bits, quiet noise") << 1 << 16 << quiet << false << false;
    QTest::newRow("stereo, 16 bits, quiet noise") << 2 << 16 << quiet << false << false;
    QTest::newRow("three channels, 16 bits, tones") << 3 << 16 << tones << false << false;
    QTest::newRow("stereo, 8 bits, tones") << 2 << 8 << tones << false << false;
    QTest::newRow("stereo, 16 bits, full scale") << 2 << 16 << fullScale << true << false;
    QTest::newRow("mono, 8 bits, full scale") << 1 << 8 << fullScale << true << false;

    // Only where needed, as "dither -a": silence must come out as silence, and the noise
    // after a gap must continue the generator where the sound before it left it.
    const QStringList silence{"trim", "0", "0.5"};
    const QStringList silenceThenNoise{"synth", "0.5", "whitenoise", "gain", "-20", "pad", "0.3", "0"};
    // A gap shorter than the 32 samples the decision looks back on stays dithered.
    const QStringList shortAndLongGaps{"synth", "0.01", "sine", "300", "pad", "0.002", "0.2", "repeat", "3"};
    QTest::newRow("stereo, 16 bits, silence, only where needed") << 2 << 16 << silence << false << true;
    QTest::newRow("mono, 8 bits, silence, only where needed") << 1 << 8 << silence << false << true;
    QTest::newRow("stereo, 16 bits, silence then noise, only where needed")
        << 2 << 16 << silenceThenNoise << false << true;
    QTest::newRow("three channels, 8 bits, tones with gaps, only where needed")
        << 3 << 8 << shortAndLongGaps << false << true;
    QTest::newRow("stereo, 16 bits, full scale, only where needed") << 2 << 16 << fullScale << true << true;
}

// Each channel dithered on its own, with the generators libsox's effect starts from when
// the global generator begins at 0 (sox -R), must give sox's samples and clip count.
void TestTpdfDither::matchesSox()
{
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QStringList, synth);
    QFETCH(bool, clips);
    QFETCH(bool, whereNeeded);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.raw");
    const QString out = dir.filePath("out.raw");
    const QStringList raw24{"-t", "raw", "-r", QString::number(kRate), "-c",
                            QString::number(channels), "-b", "24", "-e", "signed"};
    QCOMPARE(runSox(QStringList{"-n"} + raw24 + QStringList{in} + synth), QString());

    QProcess sox;
    sox.start("sox", QStringList{"-R"} + raw24 + QStringList{in, "-t", "raw", "-b",
                                 QString::number(bits), "-e", "signed", out}
                          + (whereNeeded ? QStringList{"dither", "-a"} : QStringList()));
    QVERIFY(sox.waitForFinished(60000));
    QCOMPARE(sox.exitCode(), 0);
    const QString soxSaid = QString::fromLocal8Bit(sox.readAllStandardError());
    const auto clipped = QRegularExpression("dither clipped (\\d+) samples").match(soxSaid);
    const quint64 soxClips = clipped.hasMatch() ? clipped.captured(1).toULongLong() : 0;
    QCOMPARE(soxClips > 0, clips);

    const std::vector<qint32> input = samplesOf24(readAll(in));
    const std::vector<qint32> expected = samplesOf(readAll(out), bits);
    QCOMPARE(expected.size(), input.size());
    QVERIFY(!input.empty());

    const size_t frames = input.size() / channels;
    std::uint32_t global = 0;
    quint64 ourClips = 0;
    for (int c = 0; c < channels; ++c) {
        global = global * 1664525u + 1013904223u;
        qint32 generator = qint32(global + std::uint32_t(c));
        DitherWhereNeeded state;
        state.generator = generator;
        std::vector<qint32> channel(frames), dithered(frames);
        for (size_t i = 0; i < frames; ++i)
            channel[i] = input[i * channels + c];
        // Uneven pieces: the result must not depend on how the samples arrive.
        for (size_t done = 0, piece = 1; done < frames; done += piece, piece = piece * 3 + 7) {
            const size_t n = std::min(piece, frames - done);
            ourClips += whereNeeded
                ? tpdfDitherWhereNeeded(channel.data() + done, dithered.data() + done, n, bits, &state)
                : tpdfDither(channel.data() + done, dithered.data() + done, n, bits, &generator);
        }
        for (size_t i = 0; i < frames; ++i) {
            const qint32 ours = dithered[i] >> (32 - bits);
            if (ours != expected[i * channels + c])
                QFAIL(qPrintable(QString("channel %1, frame %2: sox wrote %3, we made %4 from %5")
                                     .arg(c).arg(i).arg(expected[i * channels + c]).arg(ours)
                                     .arg(channel[i])));
        }
    }
    QCOMPARE(ourClips, soxClips);
}

// In a chain, the effect seeds each channel's generator and counts clips as libsox's
// "dither" does: a three-channel file, loud enough to clip, comes out byte for byte the same.
void TestTpdfDither::effectMatchesLibsoxDither()
{
    ensureSoxInitialised();
    QVERIFY(soxReady());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.wav");
    QCOMPARE(runSox({"-n", "-r", "44100", "-c", "3", "-b", "24", in, "synth", "2", "sine", "440",
                     "whitenoise", "square", "60", "gain", "3"}),
             QString());

    const ChainResult theirs = ditherFile(in, dir.filePath("theirs.wav"), sox_find_effect("dither"), 0x5eed);
    const ChainResult ours = ditherFile(in, dir.filePath("ours.wav"), tpdfDitherEffect(), 0x5eed);
    QCOMPARE(theirs.error, QString());
    QCOMPARE(ours.error, QString());
    QVERIFY(theirs.clips > 0);
    QCOMPARE(ours.clips, theirs.clips);
    const QByteArray expected = readAll(dir.filePath("theirs.wav"));
    QVERIFY(expected.size() > 44 + 2 * 3 * 44100);
    QVERIFY(readAll(dir.filePath("ours.wav")) == expected);
}

// With "-a" the effect dithers only where libsox's "dither -a" does: a three-channel file
// with silent stretches, loud enough to clip, comes out byte for byte the same.
void TestTpdfDither::effectWhereNeededMatchesLibsoxDither()
{
    ensureSoxInitialised();
    QVERIFY(soxReady());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.wav");
    QCOMPARE(runSox({"-n", "-r", "44100", "-c", "3", "-b", "24", in, "synth", "0.3", "sine", "440",
                     "whitenoise", "square", "60", "gain", "3", "pad", "0.2", "0.3", "repeat", "2"}),
             QString());

    const ChainResult theirs = ditherFile(in, dir.filePath("theirs.wav"), sox_find_effect("dither"), 0,
                                          {"-a"});
    const ChainResult ours = ditherFile(in, dir.filePath("ours.wav"), tpdfDitherEffect(), 0, {"-a"});
    const ChainResult unknown = ditherFile(in, dir.filePath("unknown.wav"), tpdfDitherEffect(), 0, {"-x"});
    QCOMPARE(theirs.error, QString());
    QCOMPARE(ours.error, QString());
    QVERIFY(!unknown.error.isEmpty());
    QVERIFY(theirs.clips > 0);
    QCOMPARE(ours.clips, theirs.clips);
    const QByteArray expected = readAll(dir.filePath("theirs.wav"));
    QVERIFY(expected.size() > 44 + 2 * 3 * 44100);
    QVERIFY(readAll(dir.filePath("ours.wav")) == expected);
    // The silent stretches stay silent: 0.2 s of it opens the file.
    QVERIFY(expected.mid(44, 3 * 2 * 8000).count('\0') == 3 * 2 * 8000);
}

QTEST_GUILESS_MAIN(TestTpdfDither)
#include "tst_tpdfdither.moc"
