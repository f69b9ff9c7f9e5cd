/*
 * Builds little-endian RIFF/WAVE bytes by hand and writes them into a temporary made beside an
 * existing out.wav. finishTemporaryWav then turns that temporary into the final file. The checks
 * cover the 44-byte header, the payload, the pad byte and what the folder holds afterwards. A
 * failed finish must leave the earlier out.wav byte for byte as it was, and every row ends with
 * out.wav alone in the folder. Two further slots check that createExclusiveFile refuses any entry
 * already at its path, links included, and that temporaryNameBeside picks hidden, differing, short
 * names in the output's folder.
 */
#include "audio/rewrap.h"
#include "audio/tempfile.h"
#include "tests/support/audiofixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Stores each integer least significant byte first, as RIFF size and format fields require.
QByteArray le32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray le16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }

// The size field counts the body only, and an odd body gets one zero pad byte after it.
QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    return id + le32(quint32(body.size())) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// Block align is channels times bytes per sample, rounded up, and byte rate is rate times that.
// For example, 2 channels of 16 bits give 4 and 176400.
QByteArray fmtChunk(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    return chunk("fmt ", le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits));
}

// The RIFF size covers the 4-byte WAVE tag plus every chunk.
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Fills with bytes that change from one to the next, unlike zeros, so a payload copied from a
// wrong offset mostly fails to compare equal.
QByteArray samples(int n)
{
    QByteArray s(n, '\0');
    for (int i = 0; i < n; ++i)
        s[i] = char(i * 37 + 11);
    return s;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as <missing>, which matches none of the expected
    // contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &dir)
{
    // Hidden and system entries are listed too, so a leftover dot-named temporary shows up.
    // Sorting by name keeps the comparison stable.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The last step of a conversion, on temporary files crafted byte by byte, and the
// temporary files themselves.
class TstAudioRewrap : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void finish_data();
    void finish();
    void existingFileAtTemporaryNameIsNeverOpened_data();
    void existingFileAtTemporaryNameIsNeverOpened();
    void temporaryNamesAreHiddenUnpredictableAndShort();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// Qt calls init before each test function and before each of its data rows, so every row starts
// with an empty folder and the entry check sees only that row's files.
void TstAudioRewrap::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TstAudioRewrap::finish_data()
{
    QTest::addColumn<QByteArray>("temporary");
    QTest::addColumn<qint64>("written");      // sample bytes the writer reported
    QTest::addColumn<QByteArray>("payload");  // expected payload; empty: expect failure
    QTest::addColumn<QString>("reason");

    const QByteArray s = samples(1000);
    const QByteArray fmt = fmtChunk(1, 2, 44100, 16);
    const QByteArray list = chunk("LIST", "INFOISFT" + le32(5) + "sox!\0");
    QTest::addRow("canonical file is rewritten in place")
        << riff(fmt + chunk("data", s)) << qint64(1000) << s << "";
    QTest::addRow("other chunks are dropped, the data moved up in place")
        << riff(fmt + list + chunk("data", s) + list) << qint64(1000) << s << "";
    QTest::addRow("odd payload gets a pad byte")
        << riff(fmtChunk(1, 1, 44100, 8) + chunk("data", s.left(999))) << qint64(999) << s.left(999) << "";
    QTest::addRow("odd payload moved up gets a pad byte")
        << riff(fmtChunk(1, 1, 44100, 8) + list + chunk("data", s.left(999))) << qint64(999) << s.left(999) << "";
    // mid(8) strips a canonical fmt chunk's 8-byte header and leaves its 16-byte body. Two more
    // zero bytes make an 18-byte fmt chunk.
    QTest::addRow("a longer fmt chunk is cut to 16 bytes, the data moved up")
        << riff(chunk("fmt ", fmtChunk(1, 2, 44100, 16).mid(8) + le16(0)) + chunk("data", s)) << qint64(1000) << s << "";
    const QByteArray big = samples(3 * 1024 * 1024 + 4);
    QTest::addRow("samples over several copy blocks move up intact")
        << riff(fmt + list + chunk("data", big)) << qint64(big.size()) << big << "";
    // The trailing text lies outside the RIFF size and must not enter the payload.
    QTest::addRow("bytes after the data are not samples")
        << riff(fmt + chunk("data", s)) + "trailing garbage" << qint64(1000) << s << "";
    QTest::addRow("empty data chunk") << riff(fmt + chunk("data", {})) << qint64(0) << QByteArray() << "";
    // Cut at 600 bytes, the 44 bytes of header leave 556 sample bytes against the 1000 that the
    // writer reported.
    QTest::addRow("fewer samples than written: the disk filled")
        << riff(fmt + chunk("data", s)).left(600) << qint64(1000) << QByteArray() << "is the disk full?";
    QTest::addRow("16-bit data behind an 8-bit request")
        << riff(fmtChunk(1, 2, 44100, 16) + chunk("data", s)) << qint64(1000) << QByteArray() << "16 bits where";
    QTest::addRow("float data is not integer PCM")
        << riff(fmtChunk(3, 2, 44100, 16) + chunk("data", s)) << qint64(1000) << QByteArray() << "format 3";
    QTest::addRow("no data chunk") << riff(fmt + list) << qint64(0) << QByteArray() << "no \"data\" chunk";
    QTest::addRow("not a WAV file") << QByteArray(100, 'x') << qint64(0) << QByteArray() << "not a RIFF/WAVE";
}

// Catches a header that does not match its payload, a payload with bytes that are not
// samples, a missing pad byte, and an existing output destroyed by a failed re-wrap.
void TstAudioRewrap::finish()
{
    QFETCH(QByteArray, temporary);
    QFETCH(qint64, written);
    QFETCH(QByteArray, payload);
    QFETCH(QString, reason);

    const bool succeeds = reason.isEmpty();
    // out.wav already exists with known contents, so the test can show that a failed finish did
    // not touch it.
    const QString output = m_dir->filePath(QStringLiteral("out.wav"));
    {
        QFile existing(output);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("existing output");
    }
    QFile temp;
    QString error;
    QVERIFY2(createTemporaryBeside(output, &temp, &error), qPrintable(error));
    QCOMPARE(temp.write(temporary), qint64(temporary.size()));
    QVERIFY(temp.flush());

    // A request matching the crafted fmt chunks except where a row says otherwise.
    const bool mono8 = temporary.size() > 34 && qFromLittleEndian<quint16>(temporary.constData() + 34) == 8;
    WavTarget target{quint16(mono8 ? 1 : 2), 44100, quint16(mono8 ? 8 : 16)};
    // Only this row asks for 8 bits over 16-bit data, to provoke the mismatch.
    if (QTest::currentDataTag() == QByteArray("16-bit data behind an 8-bit request"))
        target.bits = 8;
    quint64 payloadBytes = 0;
    const bool ok = finishTemporaryWav(temp, target, written, output, &payloadBytes, &error);
    // After a failure the test deletes the temporary itself, so the entry check below expects only
    // out.wav either way. On success, the same check shows the temporary no longer exists under
    // its own name.
    if (!ok) {
        temp.close();
        QFile::remove(temp.fileName());
    }
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("out.wav")});
    QCOMPARE(ok, succeeds);
    if (!succeeds) {
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(contents(output), QByteArray("existing output"));
        return;
    }
    // The reported payload size must equal the expected sample bytes, for example 999 for the odd
    // rows, without the pad.
    QCOMPARE(payloadBytes, quint64(payload.size()));
    QCOMPARE(canonicalHeaderProblem(output, target.channels, 44100, target.bits), QString());
    const QByteArray out = contents(output);
    QCOMPARE(out.mid(44, payload.size()), payload);
    // The file is the 44-byte header, the payload, and one pad byte when the payload is odd: 999
    // bytes give 1044.
    QCOMPARE(out.size(), 44 + payload.size() + payload.size() % 2);
    if (payload.size() % 2)
        QCOMPARE(out.back(), '\0');
}

void TstAudioRewrap::existingFileAtTemporaryNameIsNeverOpened_data()
{
    QTest::addColumn<bool>("link");
    QTest::addRow("a file") << false;
    QTest::addRow("a link to a file") << true;
    QTest::addRow("a dangling link") << true;
}

// Catches a temporary file opened over something already placed at its name.
void TstAudioRewrap::existingFileAtTemporaryNameIsNeverOpened()
{
    QFETCH(bool, link);
    // The test picks this temporary-looking name itself and places something there before
    // createExclusiveFile runs.
    const QString path = m_dir->filePath(QStringLiteral(".out.wav.guessed.part"));
    const QString victim = m_dir->filePath(QStringLiteral("victim"));
    const bool dangling = QTest::currentDataTag() == QByteArray("a dangling link");
    if (!dangling) {
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("victim");
    }
    // A copy puts a plain file at the path, while a link points the path at victim.
    if (link)
        QVERIFY(QFile::link(victim, path));
    else
        QVERIFY(QFile::copy(victim, path));

    QFile file;
    bool exists = false;
    QString error;
    // Creation must fail, report that the path exists, give a reason and leave the QFile closed.
    QVERIFY(!createExclusiveFile(path, &file, &exists, &error));
    QVERIFY(exists);
    QVERIFY(!error.isEmpty());
    QVERIFY(!file.isOpen());
    // For the dangling link, victim must still not exist, so nothing was created through the link.
    if (dangling)
        QVERIFY(!QFileInfo::exists(victim));
    else
        QCOMPARE(contents(victim), QByteArray("victim"));
}

// Catches a fixed or guessable temporary name, one outside the output's folder, or one
// too long for the file system when the output's own name is long.
void TstAudioRewrap::temporaryNamesAreHiddenUnpredictableAndShort()
{
    // A 244-character output name: a temporary built from it must still fit in 255 bytes once
    // encoded for the file system.
    const QString output = m_dir->filePath(QString(240, QLatin1Char('n')) + QStringLiteral(".wav"));
    const QString a = temporaryNameBeside(output);
    const QString b = temporaryNameBeside(output);
    // Two names asked for the same output must differ.
    QVERIFY(a != b);
    QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(output).absolutePath());
    QVERIFY(QFileInfo(a).fileName().startsWith(QLatin1Char('.')));
    QVERIFY(QFile::encodeName(QFileInfo(a).fileName()).size() <= 255);

    QFile file;
    QString error;
    QVERIFY2(createTemporaryBeside(output, &file, &error), qPrintable(error));
    QVERIFY(file.isOpen());
    QVERIFY(file.fileName().endsWith(QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TstAudioRewrap)
#include "tst_audiorewrap.moc"
