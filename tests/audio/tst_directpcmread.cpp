// Reading a PCM WAV's samples directly against libsox's own reader on the same files.

#include "audio/directpcmread.h"
#include "audio/soxruntime.h"
#include "tests/support/audiofixtures.h"
#include "wav/riffchunks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sox.h>

#include <vector>

namespace {

struct Reading
{
    bool opened = false;
    bool direct = false;
    std::vector<sox_sample_t> samples;
    quint64 declared = 0;
};

// Every sample of the file through sox_read, in uneven pieces of whole frames as libsox's
// input effect asks for them, with or without the direct reader; `beforeReading` runs
// after the open, before the first read.
Reading readAllSamples(const QString &path, bool direct,
                       const std::function<void()> &beforeReading = {})
{
    Reading r;
    sox_format_t *in = sox_open_read(QFile::encodeName(path).constData(), nullptr, nullptr, nullptr);
    if (!in)
        return r;
    r.opened = true;
    r.declared = in->signal.length;
    if (direct) {
        QFile file(path);
        r.direct = file.open(QIODevice::ReadOnly) && readPcmWavDirectly(in, walkRiffChunks(file));
    }
    if (beforeReading)
        beforeReading();
    const size_t frames[] = {1000, 7, 1365, 1, 512};
    std::vector<sox_sample_t> buffer(1365 * in->signal.channels);
    for (size_t k = 0;; ++k) {
        const size_t n = sox_read(in, buffer.data(), frames[k % 5] * in->signal.channels);
        if (n == 0)
            break;
        r.samples.insert(r.samples.end(), buffer.begin(), buffer.begin() + n);
    }
    sox_close(in);
    return r;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Puts a chunk of `size` bytes (odd sizes get their pad byte) before the "data" chunk of a
// canonical WAV file and fixes the RIFF size.
QByteArray withChunkBeforeData(QByteArray wav, const char *tag, int size)
{
    QByteArray chunk(tag, 4);
    chunk.append(char(size & 0xff)).append(char(size >> 8 & 0xff)).append(2, '\0');
    chunk.append(QByteArray(size + (size & 1), 'x'));
    wav.insert(36, chunk);
    qToLittleEndian<quint32>(quint32(wav.size() - 8), wav.data() + 4);
    return wav;
}

} // namespace

class TestDirectPcmRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samePcmSamplesAsLibsox_data();
    void samePcmSamplesAsLibsox();
    void othersKeepLibsoxReader_data();
    void othersKeepLibsoxReader();
    void fileShrinkingWhileRead();
};

void TestDirectPcmRead::initTestCase()
{
    ensureSoxInitialised();
    QVERIFY(soxReady());
}

void TestDirectPcmRead::samePcmSamplesAsLibsox_data()
{
    QTest::addColumn<QStringList>("format");   // sox output options
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("extraChunk"); // a chunk put before "data", if any

    const QStringList plain{"-t", "wavpcm"};
    QTest::newRow("8-bit unsigned, mono") << (plain + QStringList{"-b", "8", "-e", "unsigned"}) << 1 << QByteArray();
    QTest::newRow("16-bit, stereo") << (plain + QStringList{"-b", "16"}) << 2 << QByteArray();
    QTest::newRow("24-bit, stereo") << (plain + QStringList{"-b", "24"}) << 2 << QByteArray();
    QTest::newRow("32-bit, mono") << (plain + QStringList{"-b", "32"}) << 1 << QByteArray();
    QTest::newRow("24-bit, 6 channels, extensible header") << QStringList{"-t", "wav", "-b", "24"} << 6 << QByteArray();
    QTest::newRow("16-bit, odd-sized chunk before data") << (plain + QStringList{"-b", "16"}) << 2 << QByteArray("JUNK");
}

// The direct reader is used, and gives every sample libsox's reader gives.
void TestDirectPcmRead::samePcmSamplesAsLibsox()
{
    QFETCH(QStringList, format);
    QFETCH(int, channels);
    QFETCH(QByteArray, extraChunk);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("in.wav");
    QCOMPARE(runSox(QStringList{"-n", "-r", "8000", "-c", QString::number(channels)} + format
                    + QStringList{path, "synth", "0.7", "whitenoise", "sine", "300", "gain", "-1"}),
             QString());
    if (!extraChunk.isEmpty())
        QVERIFY(writeFile(path, withChunkBeforeData(readFile(path), extraChunk.constData(), 5)));

    const Reading theirs = readAllSamples(path, false);
    const Reading ours = readAllSamples(path, true);
    QVERIFY(theirs.opened && ours.opened);
    QVERIFY(ours.direct);
    QCOMPARE(quint64(theirs.samples.size()), theirs.declared);
    QVERIFY(theirs.samples.size() > 5000);
    QVERIFY(ours.samples == theirs.samples);
}

void TestDirectPcmRead::othersKeepLibsoxReader_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<int>("cutBytes");   // bytes cut from the end of the file

    QTest::newRow("32-bit float WAV") << QStringList{"-t", "wav", "-e", "floating-point", "-b", "32"} << 0;
    QTest::newRow("u-law WAV") << QStringList{"-t", "wav", "-e", "u-law"} << 0;
    QTest::newRow("big-endian RIFX") << QStringList{"-t", "wav", "-b", "16", "-B"} << 0;
    QTest::newRow("AIFF") << QStringList{"-t", "aiff", "-b", "16"} << 0;
    QTest::newRow("WAV shorter than its data chunk") << QStringList{"-t", "wavpcm", "-b", "16"} << 1001;
}

// Anything but complete little-endian integer PCM in WAV is left to libsox.
void TestDirectPcmRead::othersKeepLibsoxReader()
{
    QFETCH(QStringList, format);
    QFETCH(int, cutBytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("in.snd");
    QCOMPARE(runSox(QStringList{"-n", "-r", "8000", "-c", "2"} + format
                    + QStringList{path, "synth", "0.5", "sine", "440"}),
             QString());
    if (cutBytes) {
        QFile f(path);
        QVERIFY(f.resize(f.size() - cutBytes));
    }
    const Reading ours = readAllSamples(path, true);
    QVERIFY(ours.opened);
    QVERIFY(!ours.direct);
    QVERIFY(!ours.samples.empty());
}

// A file cut short after the reader was chosen: the samples up to the cut, whole frames
// only, then the end, as libsox gives for such a file.
void TestDirectPcmRead::fileShrinkingWhileRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("in.wav");
    QCOMPARE(runSox({"-n", "-r", "8000", "-c", "2", "-t", "wavpcm", "-b", "24", path, "synth", "1",
                     "whitenoise"}),
             QString());
    const Reading whole = readAllSamples(path, false);
    QCOMPARE(whole.samples.size(), size_t(16000));

    const qint64 cutTo = 44 + 3 * 2 * 1000 + 4;   // 1000 frames and part of the next
    const Reading cut = readAllSamples(path, true, [&] { QVERIFY(QFile::resize(path, cutTo)); });
    QVERIFY(cut.direct);
    QCOMPARE(cut.samples.size(), size_t(2000));
    QVERIFY(std::equal(cut.samples.begin(), cut.samples.end(), whole.samples.begin()));
}

QTEST_GUILESS_MAIN(TestDirectPcmRead)
#include "tst_directpcmread.moc"
