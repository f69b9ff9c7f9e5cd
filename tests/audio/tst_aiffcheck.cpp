// The AIFF header check that keeps files libsox would loop on forever away from it, while
// letting through real AIFF files, truncated ones included.

#include "audio/aiffcheck.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

namespace {

// Writes the declared size big-endian, independent of the body, so a chunk can claim more bytes
// than it holds.
QByteArray chunk(const char *id, quint32 declared, const QByteArray &body)
{
    QByteArray bytes(id, 4);
    char size[4];
    qToBigEndian(declared, size);
    bytes.append(size, 4);
    bytes.append(body);
    // A pad byte follows only an odd-sized chunk whose body is complete. COMT with hello is 8+5+1
    // = 14 bytes, while a chunk that declares more than it holds gets no pad.
    if (declared & 1 && quint32(body.size()) == declared)
        bytes.append('\0');
    return bytes;
}

QByteArray aiff(const QByteArray &chunks, const char *form = "AIFF")
{
    QByteArray bytes("FORM");
    char size[4];
    // The FORM size covers the 4-byte form type plus all the chunks.
    qToBigEndian(quint32(chunks.size() + 4), size);
    bytes.append(size, 4);
    return bytes + form + chunks;
}

} // namespace

class TestAiffCheck : public QObject
{
    Q_OBJECT

private slots:
    void headers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problemPart");   // empty: the file may reach libsox
        const QByteArray comm = chunk("COMM", 18, QByteArray(18, '\1'));
        const QByteArray sound = chunk("SSND", 108, QByteArray(108, '\2'));
        QTest::addRow("plain AIFF") << aiff(comm + sound) << "";
        QTest::addRow("AIFC with an odd comment chunk")
            << aiff(comm + chunk("COMT", 5, "hello") + sound, "AIFC") << "";
        // The file header is 12 bytes and COMM takes 26, so SSND starts at 38 and its data at 46.
        // Cutting at 80 bytes lands inside the sound data, and that must pass.
        QTest::addRow("truncated sound data") << aiff(comm + sound).left(80) << "";
        QTest::addRow("comment chunk past the end")
            << aiff(comm + chunk("COMT", 0xd40000fe, "x") + sound) << "\"COMT\" chunk declares 3556770046 bytes";
        QTest::addRow("unprintable chunk name past the end")
            << aiff(chunk("\x01\x02\x03\x04", 1000, "") + sound) << "a chunk with an unreadable name declares 1000 bytes";
        // The format chunk itself declares more than the file holds, and the reason must name it.
        QTest::addRow("format chunk past the end") << aiff(chunk("COMM", 400, QByteArray(18, '\1'))) << "\"COMM\"";
        // Sixteen bytes reach only the COMM chunk's name, before any SSND chunk.
        QTest::addRow("cut short before the sound data") << aiff(comm + sound).left(16) << "ends before its sound data";
        QTest::addRow("no sound data chunk") << aiff(comm) << "ends before its sound data";
        // A file that does not start with FORM gets no problem from this check, and neither does
        // one too short to hold a header.
        QTest::addRow("not AIFF") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << "";
        QTest::addRow("shorter than a header") << QByteArray("FORM") << "";
    }
    void headers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problemPart);
        // aiffHeaderProblem reads from a QIODevice, so the bytes are checked from a QBuffer with
        // no file on disk.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QString problem = aiffHeaderProblem(buffer);
        if (problemPart.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.contains(problemPart), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestAiffCheck)
#include "tst_aiffcheck.moc"
