// Encoding and writing a WAV's samples directly against libsox's own writer.

#include "audio/directpcmwrite.h"
#include "audio/soxruntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sox.h>

#include <limits>
#include <random>
#include <vector>

namespace {

// Samples at and around every rounding and clipping edge of each width, then noise.
std::vector<sox_sample_t> edgeSamples()
{
    std::vector<sox_sample_t> s;
    const qint64 edges[] = {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 0,
                            0x7f7fffff, 0x7fff7fff, 0x7fffff7f, 0x800000, 0x8000, 0x80, -0x800000,
                            -0x8000, -0x80, 0x1000000, -0x1000000, 0x10000, -0x10000};
    for (qint64 e : edges)
        for (qint64 d = -2; d <= 2; ++d) {
            const qint64 v = e + d;
            if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
                s.push_back(sox_sample_t(v));
        }
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i)
        s.push_back(sox_sample_t(random()));
    if (s.size() % 2)
        s.push_back(0);   // whole stereo frames
    return s;
}

struct Written
{
    QString error;
    bool direct = false;
    quint64 clips = 0;
    QByteArray bytes;
};

// Writes the samples as a stereo "wavpcm" file of `bits`, in pieces, with libsox's writer
// or the direct one.
Written writeSamples(const QString &path, const std::vector<sox_sample_t> &samples, unsigned bits,
                     bool direct)
{
    Written w;
    sox_signalinfo_t signal{};
    signal.rate = 8000;
    signal.channels = 2;
    signal.precision = bits;
    sox_encodinginfo_t encoding{};
    sox_init_encodinginfo(&encoding);
    encoding.opposite_endian = sox_false;
    encoding.encoding = bits == 8 ? SOX_ENCODING_UNSIGNED : SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = bits;
    sox_format_t *out = sox_open_write(QFile::encodeName(path).constData(), &signal, &encoding,
                                       "wavpcm", nullptr, nullptr);
    if (!out) {
        w.error = QStringLiteral("cannot open ") + path;
        return w;
    }
    if (direct)
        w.direct = writePcmWavDirectly(out);
    for (size_t done = 0, piece = 2; done < samples.size(); done += piece, piece = piece * 2 + 2) {
        piece = std::min(piece, samples.size() - done);
        if (sox_write(out, samples.data() + done, piece) != piece)
            w.error = QStringLiteral("short write");
    }
    w.clips = out->clips;
    sox_close(out);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        w.bytes = f.readAll();
    return w;
}

} // namespace

class TestDirectPcmWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameBytesAsLibsox_data();
    void sameBytesAsLibsox();
};

void TestDirectPcmWrite::initTestCase()
{
    ensureSoxInitialised();
    QVERIFY(soxReady());
}

void TestDirectPcmWrite::sameBytesAsLibsox_data()
{
    QTest::addColumn<unsigned>("bits");
    QTest::addColumn<bool>("clips");
    QTest::newRow("8-bit unsigned") << 8u << true;
    QTest::newRow("16-bit") << 16u << true;
    QTest::newRow("24-bit") << 24u << true;
    QTest::newRow("32-bit") << 32u << false;
}

// The same sample bytes after the 44-byte header, and the same clip count. The header
// differs only in its declared lengths (left unknown), which the rewrap replaces.
void TestDirectPcmWrite::sameBytesAsLibsox()
{
    QFETCH(unsigned, bits);
    QFETCH(bool, clips);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::vector<sox_sample_t> samples = edgeSamples();
    const Written theirs = writeSamples(dir.filePath("theirs.wav"), samples, bits, false);
    const Written ours = writeSamples(dir.filePath("ours.wav"), samples, bits, true);
    QCOMPARE(theirs.error, QString());
    QCOMPARE(ours.error, QString());
    QVERIFY(ours.direct);

    const int payload = int(samples.size() * (bits / 8));
    QCOMPARE(theirs.bytes.size(), 44 + payload + (payload & 1));
    QCOMPARE(ours.bytes.size(), 44 + payload);
    // Everything but the RIFF and data sizes: tags, format, channels, rate, block align, bits.
    QCOMPARE(ours.bytes.left(4), theirs.bytes.left(4));
    QCOMPARE(ours.bytes.mid(8, 32), theirs.bytes.mid(8, 32));
    QVERIFY(ours.bytes.mid(44) == theirs.bytes.mid(44, payload));
    QCOMPARE(ours.clips, theirs.clips);
    QCOMPARE(theirs.clips > 0, clips);
}

QTEST_GUILESS_MAIN(TestDirectPcmWrite)
#include "tst_directpcmwrite.moc"
