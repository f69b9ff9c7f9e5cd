// Whether an existing output counts as complete, so that a run started again skips it and
// converts only what an interrupted run left undone.

#include "core/completeoutput.h"
#include "wav/wav.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Exercises isCompleteOutput on a header plus a size, and isCompleteOutputFile on files on disk,
// including files written by sox and a missing path.
class TestCompleteOutput : public QObject
{
    Q_OBJECT

private:
    // Only rate, channels and bits are set; every other field keeps the ConvertParams default.
    static ConvertParams target(quint32 rate, int channels, int bits)
    {
        ConvertParams p;
        p.sampleRate = rate;
        p.channels = quint8(channels);
        p.bitsPerSample = quint8(bits);
        return p;
    }

    // Writes v little-endian, the byte order of WAV headers: 400 becomes 90 01 00 00.
    static void put32(QByteArray &b, int at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    }

    static void put16(QByteArray &b, int at, quint16 v)
    {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    }

private slots:
    void headerAndSize_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<ConvertParams>("wanted");
        QTest::addColumn<bool>("complete");

        const ConvertParams cd = target(44100, 2, 16);
        const QByteArray samples(400, '\x11');   // 100 stereo 16-bit frames
        // canonicalWavHeader takes channels, rate, bits and data bytes, so whole is 44 + 400 = 444
        // bytes.
        const QByteArray whole = canonicalWavHeader(2, 44100, 16, 400) + samples;

        QTest::newRow("a whole file in the wanted format is complete") << whole << cd << true;
        QTest::newRow("a file with no samples yet but matching sizes is complete")
            << canonicalWavHeader(2, 44100, 16, 0) << cd << true;
        // 244 bytes: the header claims 400 data bytes but only 200 follow.
        QTest::newRow("a file cut short after a crash is not complete")
            << whole.left(44 + 200) << cd << false;
        QTest::newRow("a header alone, written before its samples, is not complete")
            << whole.left(44) << cd << false;
        QTest::newRow("bytes appended after the data chunk make it not ours")
            << whole + QByteArray(8, '\0') << cd << false;
        QTest::newRow("a file shorter than a header is not complete") << whole.left(30) << cd << false;
        QTest::newRow("an empty file is not complete") << QByteArray() << cd << false;
        QTest::newRow("an output at another sample rate is converted again")
            << canonicalWavHeader(2, 48000, 16, 400) + samples << cd << false;
        QTest::newRow("an output with another channel count is converted again")
            << canonicalWavHeader(1, 44100, 16, 400) + samples << cd << false;
        // 396 rather than 400, because a 24-bit stereo frame is 6 bytes and 396 = 66 × 6.
        QTest::newRow("an output at another bit depth is converted again")
            << canonicalWavHeader(2, 44100, 24, 396) + samples.left(396) << cd << false;
        // Three data bytes plus one pad byte that makes the chunk even. The file is therefore 48
        // bytes while the header says 3.
        QTest::newRow("an 8-bit mono file with an odd sample count ends with its pad byte")
            << canonicalWavHeader(1, 8000, 8, 3) + QByteArray("\x80\x81\x82\0", 4)
            << target(8000, 1, 8) << true;
        // 398 is not a multiple of the 4-byte stereo 16-bit frame.
        QTest::newRow("a half sample frame at the end is not complete")
            << canonicalWavHeader(2, 44100, 16, 398) + samples.left(398) << cd << false;

        QByteArray riffWrong = whole;
        // The RIFF size at offset 4 should be 444 - 8 = 436.
        put32(riffWrong, 4, 400);
        QTest::newRow("a RIFF size that disagrees with the file is not complete") << riffWrong << cd << false;
        QByteArray floatTag = whole;
        // Offset 20 holds the format tag: 1 is integer PCM and 3 is IEEE float.
        put16(floatTag, 20, 3);
        QTest::newRow("a float format tag is not the integer PCM we write") << floatTag << cd << false;
        QByteArray notWave = whole;
        notWave.replace(8, 4, "AVI ");
        QTest::newRow("a RIFF file that is not WAVE is not complete") << notWave << cd << false;
        QByteArray listFirst = whole;
        // Offset 36 is the ID of the chunk after fmt, which in our layout is "data".
        listFirst.replace(36, 4, "LIST");
        QTest::newRow("a chunk other than data after fmt is not our layout") << listFirst << cd << false;
        QByteArray badAlign = whole;
        // Offset 32 holds the block align, which is 4 for stereo 16-bit; 2 fits neither the
        // channels nor the bits.
        put16(badAlign, 32, 2);
        QTest::newRow("a block align that does not fit channels and bits is not complete")
            << badAlign << cd << false;
    }

    void headerAndSize()
    {
        QFETCH(QByteArray, file);
        QFETCH(ConvertParams, wanted);
        QFETCH(bool, complete);
        // The same verdict must hold for the header-plus-size form and for the file on disk.
        // file.left(44) gives fewer bytes when the file is shorter than a header.
        QCOMPARE(isCompleteOutput(file.left(44), file.size(), wanted), complete);

        QTemporaryDir dir;
        const QString path = dir.filePath("out.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        QCOMPARE(isCompleteOutputFile(path, wanted), complete);
    }

    // Files written by the sox command line: its 16-bit stereo WAV has the canonical
    // layout, its 24-bit WAV an extensible header, and a truncated copy is incomplete.
    void filesWrittenBySox_data()
    {
        QTest::addColumn<QStringList>("soxFormat");
        QTest::addColumn<int>("truncateBy");
        QTest::addColumn<bool>("complete");
        QTest::newRow("a 16-bit stereo file from sox is complete") << QStringList{"-b", "16", "-c", "2"} << 0 << true;
        QTest::newRow("the same file missing its last bytes is not")
            << QStringList{"-b", "16", "-c", "2"} << 100 << false;
        QTest::newRow("a 24-bit file with an extensible header is not our layout")
            << QStringList{"-b", "24", "-c", "2"} << 0 << false;
    }

    void filesWrittenBySox()
    {
        QFETCH(QStringList, soxFormat);
        QFETCH(int, truncateBy);
        QFETCH(bool, complete);
        QTemporaryDir dir;
        const QString path = dir.filePath("sox.wav");
        QStringList args{"-n", "-r", "44100"};
        args << soxFormat << path << "synth" << "0.1" << "sine" << "440";
        // -n synthesizes 0.1 s of a 440 Hz sine at 44100 Hz with no input file. The row fails
        // unless sox runs and exits with 0.
        QCOMPARE(QProcess::execute("sox", args), 0);
        if (truncateBy > 0) {
            QFile f(path);
            // Cutting 100 bytes off the end leaves the header's sizes larger than the file.
            QVERIFY(f.resize(f.size() - truncateBy));
        }
        // Relies on -b and its value coming first in each row's format list.
        const int bits = soxFormat.at(1).toInt();
        QCOMPARE(isCompleteOutputFile(path, target(44100, 2, bits)), complete);
    }

    void missingFileIsNotComplete()
    {
        QVERIFY(!isCompleteOutputFile("/nonexistent/folder/out.wav", target(44100, 2, 16)));
    }
};

QTEST_GUILESS_MAIN(TestCompleteOutput)
#include "tst_completeoutput.moc"
