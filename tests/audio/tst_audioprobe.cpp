#include "audio/audioprobe.h"
#include "audio/openinput.h"
#include "audio/soxruntime.h"
#include "tests/support/audiofixtures.h"

#include <QTemporaryDir>
#include <QtTest>

// Reading a file's format from its header, and the list of readable formats.
class TstAudioProbe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void probe_data();
    void probe();
    void unreadableFilesSayWhy_data();
    void unreadableFilesSayWhy();
    void readableExtensions();

private:
    QTemporaryDir m_dir;
};

void TstAudioProbe::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TstAudioProbe::probe_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("encoding");   // sox -e value for the fixture
    QTest::addColumn<int>("precision");      // what the probe reports
    QTest::addColumn<QString>("fileType");

    QTest::addRow("16-bit stereo WAV") << "a.wav" << 44100 << 2 << 16 << "" << 16 << "wav";
    QTest::addRow("24-bit 6-channel WAV") << "b.wav" << 96000 << 6 << 24 << "" << 24 << "wav";
    // A 32-bit float carries 24 bits of mantissa and a sign: 25 bits of precision.
    QTest::addRow("32-bit float WAV") << "c.wav" << 48000 << 1 << 32 << "floating-point" << 25 << "wav";
    QTest::addRow("FLAC") << "d.flac" << 22050 << 2 << 16 << "" << 16 << "flac";
    QTest::addRow("AIFF") << "e.aiff" << 8000 << 1 << 8 << "" << 8 << "aiff";
}

// Catches fields taken from the wrong place: the rate, channels, precision and length
// that the file's header declares.
void TstAudioProbe::probe()
{
    QFETCH(QString, fileName);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QString, encoding);
    QFETCH(int, precision);
    QFETCH(QString, fileType);

    const QString path = m_dir.filePath(fileName);
    Tone tone;
    tone.rate = rate;
    tone.channels = channels;
    tone.bits = bits;
    tone.encoding = encoding;
    tone.seconds = 0.5;
    QCOMPARE(makeTone(path, tone), QString());

    AudioFormat format;
    QString error;
    QVERIFY2(probeAudioFormat(path, &format, &error), qPrintable(error));
    QCOMPARE(format.sampleRate, double(rate));
    QCOMPARE(format.channels, unsigned(channels));
    QCOMPARE(format.bitsPerSample, unsigned(precision));
    QCOMPARE(format.fileType, fileType);
    QVERIFY(!format.encoding.isEmpty());
    QCOMPARE(format.lengthSamples, quint64(rate / 2 * channels));
    QCOMPARE(format.durationSeconds, 0.5);
}

void TstAudioProbe::unreadableFilesSayWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addRow("text in a .wav file") << QByteArray("just some text, not audio at all") << "is not really in WAV format";
    QTest::addRow("empty file") << QByteArray() << "is empty";
}

// Catches a probe that claims success, or fails without saying why.
void TstAudioProbe::unreadableFilesSayWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("bad.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    AudioFormat format;
    QString error;
    QVERIFY(!probeAudioFormat(path, &format, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Catches an empty or unsorted list, or one missing the formats the converter is sold for.
void TstAudioProbe::readableExtensions()
{
    QStringList extensions = soxReadableExtensions();
    for (const char *ext : {"wav", "flac", "ogg", "aiff", "au"})
        QVERIFY2(extensions.contains(QLatin1String(ext)), ext);
    QStringList sorted = extensions;
    sorted.sort();
    QCOMPARE(extensions, sorted);
    QCOMPARE(extensions.removeDuplicates(), 0);
    for (const QString &ext : extensions)
        QCOMPARE(ext, ext.toLower());

    // What the file dialog and the folder scan offer: libsox's formats and FFmpeg's.
    QStringList all = ::readableExtensions();
    for (const QString &ext : soxReadableExtensions())
        QVERIFY2(all.contains(ext), qPrintable(ext));
    for (const char *ext : {"m4a", "mp4", "opus", "webm", "wma", "aac"})
        QVERIFY2(all.contains(QLatin1String(ext)), ext);
    sorted = all;
    sorted.sort();
    QCOMPARE(all, sorted);
    QCOMPARE(all.removeDuplicates(), 0);
}

QTEST_GUILESS_MAIN(TstAudioProbe)
#include "tst_audioprobe.moc"
