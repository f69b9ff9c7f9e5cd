/*
 * Tests walkRiffChunks from a data table. Each row builds a WAV image in memory from small helpers
 * that write little-endian fields and chunks, and walk() reads it through a QBuffer. For files
 * that parse, a row fixes the data chunk's offset and size, the format tag and whether
 * isCanonicalLayout accepts the layout. For the other rows only a fragment of the error text is
 * checked. The helpers compute sizes from the bytes they emit, so rows differ only in which chunks
 * they put together.
 */
#include "wav/riffchunks.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A chunk as RIFF lays it out: tag, size, body, and a pad byte after an odd body.
QByteArray chunk(const QByteArray &id, const QByteArray &body, quint32 declared = 0xFFFFFFFF)
{
    // The default 0xFFFFFFFF means the body's length is used. Any other value is written as the
    // size while the body stays as given, so a row can declare more bytes than follow. The pad
    // byte is never counted in the size.
    const quint32 size = declared == 0xFFFFFFFF ? quint32(body.size()) : declared;
    return id + le32(size) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    // Bytes per sample round up. For example, 2 channels of 16 bits give align 4 and, at 44100 Hz,
    // a byte rate of 176400; 24 bits take 3 bytes per sample.
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// WAVE_FORMAT_EXTENSIBLE: 40 bytes, the real tag at the start of the sub-format GUID.
QByteArray extensibleBody(quint16 subTag, quint16 channels, quint32 rate, quint16 bits)
{
    // The 16-byte basic body plus a 24-byte extension: size 22, valid bits, channel mask, the
    // sub-format tag and 14 fixed bytes, 40 bytes in all.
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(3) + le16(subTag)
        + QByteArray::fromHex("000000001000800000aa00389b71");
}

QByteArray riff(const QByteArray &chunks)
{
    // The RIFF size covers the WAVE tag and the chunks, not the first 8 bytes.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// The plain format chunk is 8 + 16 = 24 bytes. After the 12-byte RIFF header, a data chunk placed
// right behind it therefore has its samples at 44.
const QByteArray kFmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
const QByteArray kSamples(1000, '\x11');

} // namespace

class TstRiffChunks : public QObject
{
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
};

void TstRiffChunks::walk_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");        // part of the reason when !ok
    QTest::addColumn<qint64>("dataOffset");
    QTest::addColumn<qint64>("dataSize");
    QTest::addColumn<quint16>("formatTag");
    QTest::addColumn<bool>("canonical");

    const QByteArray list = chunk("LIST", QByteArray("INFOISFT") + le32(6) + "sox 1\0");
    QTest::addRow("canonical file")
        << riff(kFmt + chunk("data", kSamples)) << true << QString() << qint64(44) << qint64(1000)
        << quint16(1) << true;
    QTest::addRow("LIST chunk before data")
        << riff(kFmt + list + chunk("data", kSamples)) << true << QString()
        << qint64(44 + list.size()) << qint64(1000) << quint16(1) << false;
    // The junk chunk takes 8 + 3 + 1 pad = 12 bytes, which puts the samples at 36 + 12 + 8 = 56. A
    // walker that skipped only the 3 body bytes would land one byte short.
    QTest::addRow("odd-sized chunk is followed by its pad byte")
        << riff(kFmt + chunk("junk", "abc") + chunk("data", kSamples)) << true << QString()
        << qint64(36 + 12 + 8) << qint64(1000) << quint16(1) << false;
    // The note body holds the bytes of a fake data chunk header. A byte search would stop there,
    // but the real samples start at 36 + 20 + 8 = 64.
    QTest::addRow("the word data inside another chunk is not the data chunk")
        << riff(kFmt + chunk("note", "xxdata" + le32(2) + "zz") + chunk("data", kSamples)) << true
        << QString() << qint64(36 + 8 + 12 + 8) << qint64(1000) << quint16(1) << false;
    // dataSize is the 3 declared bytes, and the layout stays canonical even though a LIST chunk
    // follows.
    QTest::addRow("a chunk after the data is not part of it")
        << riff(kFmt + chunk("data", "abc") + list) << true << QString() << qint64(44) << qint64(3)
        << quint16(1) << true;
    // A declared size of 5000 over 1000 real bytes is reported as the 1000 bytes present.
    QTest::addRow("declared size larger than the file is clamped")
        << riff(kFmt + chunk("data", kSamples, 5000)) << true << QString() << qint64(44)
        << qint64(1000) << quint16(1) << true;
    // The fmt chunk is 8 + 40 bytes, so the samples start at 12 + 48 + 8 = 68. The tag reported is
    // the sub-format's 1, but the layout still does not count as canonical.
    QTest::addRow("extensible fmt gives the sub-format's tag")
        << riff(chunk("fmt ", extensibleBody(1, 2, 48000, 24)) + chunk("data", kSamples)) << true
        << QString() << qint64(12 + 48 + 8) << qint64(1000) << quint16(1) << false;
    QTest::addRow("float samples are not integer PCM")
        << riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + chunk("data", kSamples)) << true
        << QString() << qint64(44) << qint64(1000) << quint16(3) << false;
    QTest::addRow("no data chunk")
        << riff(kFmt + list) << false << "no \"data\" chunk" << qint64(-1) << qint64(0) << quint16(0) << false;
    QTest::addRow("data before fmt")
        << riff(chunk("data", kSamples) + kFmt) << false << "before any \"fmt \"" << qint64(-1)
        << qint64(0) << quint16(0) << false;
    QTest::addRow("fmt chunk too short")
        << riff(chunk("fmt ", "12345678") + chunk("data", kSamples)) << false << "only 8 bytes"
        << qint64(-1) << qint64(0) << quint16(0) << false;
    // Keeps the 12-byte RIFF header, the fmt chunk header and 10 of its 16 body bytes.
    QTest::addRow("fmt chunk cut off by the end of the file")
        << riff(kFmt).left(30) << false << "cut short" << qint64(-1) << qint64(0) << quint16(0) << false;
    QTest::addRow("truncated in the RIFF header")
        << QByteArray("RIFF\x10\0\0\0WA", 10) << false << "too short" << qint64(-1) << qint64(0)
        << quint16(0) << false;
    // Two bytes after the fmt chunk are too few for a chunk header. The walker reports them as no
    // data chunk, not as an error of their own.
    QTest::addRow("truncated chunk header after fmt")
        << riff(kFmt) + "da" << false << "no \"data\" chunk" << qint64(-1) << qint64(0)
        << quint16(0) << false;
    QTest::addRow("not a RIFF/WAVE file")
        << QByteArray("FORM\0\0\0\x20" "AIFFCOMM", 16) << false << "not a RIFF/WAVE" << qint64(-1)
        << qint64(0) << quint16(0) << false;
}

// Catches a walker that searches for the bytes "data", forgets pad bytes, reads past the
// end of the file or takes bytes after the data chunk.
void TstRiffChunks::walk()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(qint64, dataOffset);
    QFETCH(qint64, dataSize);
    QFETCH(quint16, formatTag);
    QFETCH(bool, canonical);

    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const WavLayout layout = walkRiffChunks(buffer);
    QCOMPARE(layout.ok, ok);
    QCOMPARE(isCanonicalLayout(layout), canonical);
    // For failures, error holds only a fragment that the reason must contain.
    if (!ok) {
        QVERIFY2(layout.error.contains(error), qPrintable(layout.error));
        return;
    }
    QVERIFY(layout.error.isEmpty());
    QCOMPARE(layout.dataOffset, dataOffset);
    QCOMPARE(layout.dataSize, dataSize);
    QCOMPARE(layout.formatTag, formatTag);
    // The 4 bytes starting 8 before the samples must be the tag of the chunk that was found.
    QCOMPARE(file.mid(int(dataOffset - 8), 4), QByteArray("data"));
}

QTEST_APPLESS_MAIN(TstRiffChunks)
#include "tst_riffchunks.moc"
