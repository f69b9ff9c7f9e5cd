// The TPDF dither against the sox command line's own dither on the same samples.

#include "audio/soxruntime.h"
#include "audio/tpdfdither.h"
#include "tests/support/audiofixtures.h"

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

// Sample rate handed to both sox runs in matchesSox; the raw files carry no header, so the reading
// and the writing run must be told the same rate.
constexpr int kRate = 8000;

// Gives an empty array when the file cannot be opened, which the callers then see as no samples at
// all.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Raw signed 24-bit little-endian samples as libsox holds them: in the top 24 bits.
std::vector<qint32> samplesOf24(const QByteArray &raw)
{
    // The size is divided with truncation, so a trailing partial sample is dropped.
    std::vector<qint32> samples(raw.size() / 3);
    const auto *b = reinterpret_cast<const unsigned char *>(raw.constData());
    // Bytes land in bits 8 to 31 with the lowest byte left zero; bytes 01 02 03 give 0x03020100,
    // and the top byte's sign becomes the sign of the qint32.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint32(std::uint32_t(b[3 * i]) << 8 | std::uint32_t(b[3 * i + 1]) << 16
                            | std::uint32_t(b[3 * i + 2]) << 24);
    return samples;
}

// Raw signed little-endian samples of `bits` (8 or 16), as plain integers.
std::vector<qint32> samplesOf(const QByteArray &raw, int bits)
{
    // Only 8 and 16 are passed in; the qint8 or qint16 cast supplies the sign, so bytes 00 80 read
    // as -32768 and FF 7F as 32767.
    const int width = bits / 8;
    std::vector<qint32> samples(raw.size() / width);
    const auto *b = reinterpret_cast<const unsigned char *>(raw.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = width == 1 ? qint32(qint8(b[i])) : qint32(qint16(b[2 * i] | b[2 * i + 1] << 8));
    return samples;
}

// Outcome of one chain run: error stays empty on success, and clips adds the effects' count to the
// output file's.
struct ChainResult
{
    QString error;
    quint64 clips = 0;
};

// Converts a file to 16 bits through input -> the given dither effect -> output, with
// libsox's global generator starting from `seed`.
ChainResult ditherFile(const QString &from, const QString &to, const sox_effect_handler_t *dither,
                       sox_int32_t seed)
{
    ChainResult result;
    sox_format_t *in = sox_open_read(QFile::encodeName(from).constData(), nullptr, nullptr, nullptr);
    if (!in)
        return {QStringLiteral("cannot open ") + from};
    sox_signalinfo_t outSignal = in->signal;
    // The output keeps the input's rate and channels but is written as 16-bit signed PCM.
    outSignal.precision = 16;
    sox_encodinginfo_t encoding{};
    sox_init_encodinginfo(&encoding);
    encoding.encoding = SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = 16;
    sox_format_t *out = sox_open_write(QFile::encodeName(to).constData(), &outSignal, &encoding,
                                       "wavpcm", nullptr, nullptr);
    if (!out) {
        sox_close(in);
        return {QStringLiteral("cannot write ") + to};
    }
    // Set before the chain is built and run, so two calls with the same seed start the dither
    // noise from the same state.
    sox_get_globals()->ranqd1 = seed;
    sox_effects_chain_t *chain = sox_create_effects_chain(&in->encoding, &out->encoding);
    sox_signalinfo_t signal = in->signal;
    const sox_effect_handler_t *handlers[] = {sox_find_effect("input"), dither,
                                              sox_find_effect("output")};
    // The input and output effects take their sox_format_t as a single argument disguised as
    // char*; the dither gets no arguments (argc 0).
    char *inArgs[] = {reinterpret_cast<char *>(in)};
    char *outArgs[] = {reinterpret_cast<char *>(out)};
    char **args[] = {inArgs, nullptr, outArgs};
    // Stops at the first effect that fails; the error names its position, 0 for input, 1 for the
    // dither, 2 for output.
    for (int i = 0; i < 3 && result.error.isEmpty(); ++i) {
        sox_effect_t *effect = sox_create_effect(handlers[i]);
        if (sox_effect_options(effect, args[i] ? 1 : 0, args[i]) != SOX_SUCCESS
            || sox_add_effect(chain, effect, &signal, &out->signal) != SOX_SUCCESS)
            result.error = QStringLiteral("cannot add effect %1").arg(i);
        // The chain keeps its own copy once sox_add_effect succeeds, so the created effect is
        // freed on every pass, failed or not.
        free(effect);
    }
    if (result.error.isEmpty() && sox_flow_effects(chain, nullptr, nullptr) != SOX_SUCCESS)
        result.error = QStringLiteral("the chain failed");
    // Read even after a failure; the chain is deleted before the formats its input and output
    // effects refer to are closed.
    result.clips = sox_effects_clips(chain) + out->clips;
    sox_delete_effects_chain(chain);
    sox_close(out);
    sox_close(in);
    return result;
}

} // namespace

class TestTpdfDither : public QObject
{
    Q_OBJECT

private slots:
    void matchesSox_data();
    void matchesSox();
    void effectMatchesLibsoxDither();
};

// Rows cover 8- and 16-bit targets, one to three channels, and inputs that stay in range or are
// pushed past full scale.
void TestTpdfDither::matchesSox_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QStringList>("synth");   // what sox generates, after "-n"
    QTest::addColumn<bool>("clips");          // whether the dither must clip some samples

    const QStringList quiet{"synth", "1", "whitenoise", "gain", "-20"};
    const QStringList tones{"synth", "1", "sine", "300", "sine", "1234", "sine", "50", "gain", "-1"};
    // A square wave driven past full scale sits on both extremes, where the added noise
    // must clip.
    const QStringList fullScale{"synth", "0.5", "square", "100", "gain", "6"};
    QTest::newRow("mono, 16 bits, quiet noise") << 1 << 16 << quiet << false;
    QTest::newRow("stereo, 16 bits, quiet noise") << 2 << 16 << quiet << false;
    QTest::newRow("three channels, 16 bits, tones") << 3 << 16 << tones << false;
    QTest::newRow("stereo, 8 bits, tones") << 2 << 8 << tones << false;
    QTest::newRow("stereo, 16 bits, full scale") << 2 << 16 << fullScale << true;
    QTest::newRow("mono, 8 bits, full scale") << 1 << 8 << fullScale << true;
}

// Each channel dithered on its own, with the generators libsox's effect starts from when
// the global generator begins at 0 (sox -R), must give sox's samples and clip count.
void TestTpdfDither::matchesSox()
{
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QStringList, synth);
    QFETCH(bool, clips);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.raw");
    const QString out = dir.filePath("out.raw");
    const QStringList raw24{"-t", "raw", "-r", QString::number(kRate), "-c",
                            QString::number(channels), "-b", "24", "-e", "signed"};
    // runSox answers an empty string on success; this writes the 24-bit raw input the rest of the
    // test reads.
    QCOMPARE(runSox(QStringList{"-n"} + raw24 + QStringList{in} + synth), QString());

    QProcess sox;
    // -R starts sox's global generator at 0, which the seeding loop below reproduces.
    sox.start("sox", QStringList{"-R"} + raw24 + QStringList{in, "-t", "raw", "-b",
                                 QString::number(bits), "-e", "signed", out});
    QVERIFY(sox.waitForFinished(60000));
    QCOMPARE(sox.exitCode(), 0);
    const QString soxSaid = QString::fromLocal8Bit(sox.readAllStandardError());
    // sox reports clipping only as this warning on stderr; no match counts as zero clips.
    const auto clipped = QRegularExpression("dither clipped (\\d+) samples").match(soxSaid);
    const quint64 soxClips = clipped.hasMatch() ? clipped.captured(1).toULongLong() : 0;
    // Checks that each row really exercises, or avoids, the clipping path.
    QCOMPARE(soxClips > 0, clips);

    const std::vector<qint32> input = samplesOf24(readAll(in));
    const std::vector<qint32> expected = samplesOf(readAll(out), bits);
    QCOMPARE(expected.size(), input.size());
    QVERIFY(!input.empty());

    // The input interleaves channels, so channel c of frame i sits at i * channels + c.
    const size_t frames = input.size() / channels;
    std::uint32_t global = 0;
    quint64 ourClips = 0;
    for (int c = 0; c < channels; ++c) {
        // One generator step per channel before use: from 0, channel 0 starts at 1013904223, and
        // channel c adds c to the stepped value.
        global = global * 1664525u + 1013904223u;
        qint32 generator = qint32(global + std::uint32_t(c));
        std::vector<qint32> channel(frames), dithered(frames);
        for (size_t i = 0; i < frames; ++i)
            channel[i] = input[i * channels + c];
        // Uneven pieces: the result must not depend on how the samples arrive.
        for (size_t done = 0, piece = 1; done < frames; done += piece, piece = piece * 3 + 7) {
            const size_t n = std::min(piece, frames - done);
            ourClips += tpdfDither(channel.data() + done, dithered.data() + done, n, bits, &generator);
        }
        for (size_t i = 0; i < frames; ++i) {
            // The dithered value sits in the top bits; an arithmetic shift by 32 - bits, e.g. 16
            // for 16-bit output, gives the plain integer sox wrote.
            const qint32 ours = dithered[i] >> (32 - bits);
            if (ours != expected[i * channels + c])
                QFAIL(qPrintable(QString("channel %1, frame %2: sox wrote %3, we made %4 from %5")
                                     .arg(c).arg(i).arg(expected[i * channels + c]).arg(ours)
                                     .arg(channel[i])));
        }
    }
    // Clips summed over every channel and piece must equal sox's single reported total.
    QCOMPARE(ourClips, soxClips);
}

// In a chain, the effect seeds each channel's generator and counts clips as libsox's
// "dither" does: a three-channel file, loud enough to clip, comes out byte for byte the same.
void TestTpdfDither::effectMatchesLibsoxDither()
{
    // The library must be set up before any sox_ call below.
    ensureSoxInitialised();
    QVERIFY(soxReady());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.wav");
    // Two seconds of three-channel 24-bit audio with gain 3, loud enough that the dither clips.
    QCOMPARE(runSox({"-n", "-r", "44100", "-c", "3", "-b", "24", in, "synth", "2", "sine", "440",
                     "whitenoise", "square", "60", "gain", "3"}),
             QString());

    // Both runs get the same seed, so any difference comes from the effects alone.
    const ChainResult theirs = ditherFile(in, dir.filePath("theirs.wav"), sox_find_effect("dither"), 0x5eed);
    const ChainResult ours = ditherFile(in, dir.filePath("ours.wav"), tpdfDitherEffect(), 0x5eed);
    QCOMPARE(theirs.error, QString());
    QCOMPARE(ours.error, QString());
    // Without clipping, the clip counts would agree trivially.
    QVERIFY(theirs.clips > 0);
    QCOMPARE(ours.clips, theirs.clips);
    const QByteArray expected = readAll(dir.filePath("theirs.wav"));
    // 44 header bytes plus one second of 16-bit three-channel audio; the file holds two seconds,
    // so this rules out an empty or truncated output before the comparison.
    QVERIFY(expected.size() > 44 + 2 * 3 * 44100);
    // Compares the whole file, header included, byte for byte.
    QVERIFY(readAll(dir.filePath("ours.wav")) == expected);
}

QTEST_GUILESS_MAIN(TestTpdfDither)
#include "tst_tpdfdither.moc"
