/*
 * Checks the 44-byte canonical WAV header for each row's channels, rate, bits and payload size.
 * canonicalWavHeader builds it, and Wav().header must return the same bytes. Every field is then
 * read back at its fixed offset with le16/le32 and compared with the expected RIFF size, byte rate
 * and block align. The first row also pins the whole header against a hex spelling.
 */
#include "wav/wav.h"

#include <QtEndian>
#include <QtTest>

// Reads the header's fields at their fixed offsets, independently of how it was built.
static quint32 le32(const QByteArray &h, int at) { return qFromLittleEndian<quint32>(h.constData() + at); }
static quint16 le16(const QByteArray &h, int at) { return qFromLittleEndian<quint16>(h.constData() + at); }

class TstWavHeader : public QObject
{
    Q_OBJECT
private slots:
    void header_data();
    void header();
};

void TstWavHeader::header_data()
{
    QTest::addColumn<quint16>("channels");
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<quint16>("bits");
    QTest::addColumn<quint32>("dataSize");
    QTest::addColumn<quint32>("riffSize");
    QTest::addColumn<quint32>("byteRate");
    QTest::addColumn<quint16>("blockAlign");
    QTest::addColumn<QByteArray>("exactHex");   // the whole header, where spelled out

    // A row without a hex string passes an empty QByteArray, which header() takes as no exact
    // bytes to compare.
    auto row = [](const char *name, quint16 ch, quint32 rate, quint16 bits, quint32 size,
                  quint32 riff, quint32 byteRate, quint16 align, const QByteArray &hex = {}) {
        QTest::addRow("%s", name) << ch << rate << bits << size << riff << byteRate << align << hex;
    };
    // Block align is 2 channels × 2 bytes = 4, byte rate is 44100 × 4 = 176400, and the RIFF size
    // is 36 + 1000 = 1036.
    row("stereo 44.1 kHz 16-bit, 1000 bytes", 2, 44100, 16, 1000, 1036, 176400, 4,
        "524946460c04000057415645666d7420100000000100020044ac000010b102000400100064617461e8030000");
    // The pad byte goes into the RIFF size, 36 + 1001 + 1 = 1038, while the data field keeps 1001.
    row("odd payload counts its pad byte", 1, 22050, 8, 1001, 1038, 22050, 1);
    row("empty payload", 2, 44100, 16, 0, 36, 176400, 4);
    row("24-bit stereo 48 kHz", 2, 48000, 24, 6000, 6036, 288000, 6);
    // 12 bits round up to 2 whole bytes, so align is 2 and byte rate is 8000 × 2 = 16000.
    row("12-bit mono takes two whole bytes", 1, 8000, 12, 100, 136, 16000, 2);
    row("4-bit mono takes one whole byte", 1, 8000, 4, 100, 136, 8000, 1);
    // Zero channels gives zero align and zero byte rate; the header is still built.
    row("no channels", 0, 8000, 16, 10, 46, 0, 0);
    row("32-bit is still integer PCM", 2, 96000, 32, 8, 44, 768000, 8);
    row("six channels 192 kHz 24-bit", 6, 192000, 24, 18, 54, 3456000, 18);
    // The RIFF size must come out as 0xFFFFFFFE, not wrap past 32 bits to a small number.
    row("largest payload does not wrap", 1, 8000, 8, quint32(kMaxWavPayload), 0xFFFFFFFEu, 8000, 1);
}

// Catches wrong offsets, byte order, block-align rounding and a RIFF size without the pad.
void TstWavHeader::header()
{
    QFETCH(quint16, channels);
    QFETCH(quint32, rate);
    QFETCH(quint16, bits);
    QFETCH(quint32, dataSize);
    QFETCH(quint32, riffSize);
    QFETCH(quint32, byteRate);
    QFETCH(quint16, blockAlign);
    QFETCH(QByteArray, exactHex);

    const QByteArray h = canonicalWavHeader(channels, rate, bits, dataSize);
    // The size stays 44 whatever the inputs, because the layout is fixed.
    QCOMPARE(h.size(), 44);
    QCOMPARE(Wav().header(channels, rate, bits, dataSize), h);
    // The hex comparison runs only for rows that spell the header out; the field checks below run
    // for every row.
    if (!exactHex.isEmpty())
        QCOMPARE(h.toHex(), exactHex);

    QCOMPARE(h.mid(0, 4), QByteArray("RIFF"));
    QCOMPARE(le32(h, 4), riffSize);
    QCOMPARE(h.mid(8, 4), QByteArray("WAVE"));
    QCOMPARE(h.mid(12, 4), QByteArray("fmt "));
    // Every row expects a 16-byte "fmt " chunk with format tag 1, the 32-bit row included.
    QCOMPARE(le32(h, 16), 16u);
    QCOMPARE(le16(h, 20), quint16(1));
    QCOMPARE(le16(h, 22), channels);
    QCOMPARE(le32(h, 24), rate);
    QCOMPARE(le32(h, 28), byteRate);
    QCOMPARE(le16(h, 32), blockAlign);
    QCOMPARE(le16(h, 34), bits);
    QCOMPARE(h.mid(36, 4), QByteArray("data"));
    QCOMPARE(le32(h, 40), dataSize);
}

QTEST_APPLESS_MAIN(TstWavHeader)
#include "tst_wavheader.moc"
