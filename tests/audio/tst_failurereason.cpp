// The reasons users read when a file cannot be converted: damaged and unsupported inputs
// made here from files the sox command line writes, and texts of the audio library.

#include "audio/audioprobe.h"
#include "audio/failurereason.h"
#include "audio/resampling.h"
#include "tests/support/audiofixtures.h"
#include "tests/support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {



// Writes v as two little-endian bytes over the bytes at offset `at`, in place; `at` must leave
// room inside the array.
void putLe16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void putLe32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// What a row does to a good file of the given kind to make its input.
enum class Damage {
    // CutAt reads `detail` as a decimal byte count to keep; the Wav* kinds read it as a decimal
    // number for one fmt field; RenameFmtChunk, AifcCompression and AiffChunkPastEnd use its four
    // bytes as an id; FlipBytesAfter reads it as the first offset to change; the other kinds
    // ignore it.
    CutAt, WavFormatTag, WavRate, WavChannels, WavBits, RenameFmtChunk, AdpcmExtraSize,
    AifcCompression, AiffChunkPastEnd, OggWithoutVorbis, M4aHeaderOnly, TextOnly, Empty, Missing,
    FlipBytesAfter,
};

} // namespace

// Registers Damage with Qt's meta-type system, which QTest::addColumn and QFETCH need for a column
// of this type.
Q_DECLARE_METATYPE(Damage)

class TstFailureReason : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void damagedInputs_data();
    void damagedInputs();
    void libraryTexts_data();
    void libraryTexts();

private:
    // Returns the bytes of "good.<kind>" written by initTestCase, so it only gives data once that
    // has run.
    QByteArray good(const QString &kind);

    // Holds the good files and one subdirectory per damagedInputs row for the whole test case.
    QTemporaryDir m_dir;
    // One converter serves every row, so a row must not depend on state left by an earlier one.
    Resampling m_converter;
};

void TstFailureReason::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Each good file gets 0.3 s of two mixed sines, so it is much larger than the 100 bytes
    // damagedInputs requires.
    const QStringList tone{"synth", "0.3", "sine", "300", "sine", "500"};
    // sox picks each container from the extension, giving WAV, AIFF-C, AIFF, FLAC and Ogg files of
    // the same 8 kHz stereo 16-bit tone.
    for (const QString kind : {"wav", "aifc", "aiff", "flac", "ogg"})
        QCOMPARE(runSox(QStringList{"-n", "-r", "8000", "-c", "2", "-b", "16", m_dir.filePath("good." + kind)} + tone),
                 QString());
    // Named so that good("adpcm.wav") finds it; the .wav extension makes the container WAV, and
    // "-e ms-adpcm" the encoding, in mono.
    QCOMPARE(runSox(QStringList{"-n", "-r", "8000", "-c", "1", "-e", "ms-adpcm", m_dir.filePath("good.adpcm.wav")}
                    + tone), QString());
}

QByteArray TstFailureReason::good(const QString &kind)
{
    return readAll(m_dir.filePath("good." + kind));
}

void TstFailureReason::damagedInputs_data()
{
    QTest::addColumn<QString>("source");     // the good file it starts from ("wav", "flac"...)
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QByteArray>("detail");   // what the damage writes, or where it cuts
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");     // empty: the file converts (FFmpeg reads it, or what decodes is kept)
    QTest::addColumn<bool>("opens");          // the damage shows only once decoding starts

    QTest::addRow("text in a .wav file") << "wav" << Damage::TextOnly << QByteArray() << "notes.wav"
        << "This file is not really in WAV format, although its name ends in .wav." << false;
    QTest::addRow("WAV cut inside its format chunk") << "wav" << Damage::CutAt << QByteArray("20") << "a.wav"
        << "This WAV file does not say how its audio is encoded: its header is damaged or cut short." << false;
    QTest::addRow("WAV cut before its data chunk") << "wav" << Damage::CutAt << QByteArray("40") << "a.wav"
        << "This WAV file holds no audio: it is damaged or cut short." << false;
    // The decimal 4660 is 0x1234, the format code the reason quotes back.
    QTest::addRow("WAV with an unknown format tag") << "wav" << Damage::WavFormatTag << QByteArray("4660") << "a.wav"
        << "This WAV file uses an audio encoding that is not known (format code 0x1234), so it cannot be decoded." << false;
    // Empty reason and opens true: with cbSize set to 2 the file still opens and converts.
    QTest::addRow("ADPCM WAV with too small an extra size") << "adpcm.wav" << Damage::AdpcmExtraSize << QByteArray()
        << "a.wav"
        << "" << true;
    QTest::addRow("WAV of 0 Hz") << "wav" << Damage::WavRate << QByteArray("0") << "a.wav"
        << "This WAV file declares a sample rate of 0 Hz, so its audio cannot be played." << false;
    QTest::addRow("WAV of 0 channels") << "wav" << Damage::WavChannels << QByteArray("0") << "a.wav"
        << "This WAV file declares 0 channels, so it holds no audio." << false;
    QTest::addRow("WAV of 0 bits per sample") << "wav" << Damage::WavBits << QByteArray("0") << "a.wav"
        << "This WAV file declares a sample size that cannot be decoded." << false;
    QTest::addRow("WAV whose format chunk has an unknown id") << "wav" << Damage::RenameFmtChunk
        << QByteArray("SNS\0", 4) << "a.wav"
        << "This WAV file is damaged: the part of its header that describes the audio is missing or cut short." << false;
    QTest::addRow("AIFF cut before its sound data") << "aiff" << Damage::CutAt << QByteArray("16") << "a.aiff"
        << "This AIFF file is cut short: it ends before its sound data." << false;
    QTest::addRow("AIFF cut inside its first chunk") << "aiff" << Damage::CutAt << QByteArray("30") << "a.aiff"
        << "This AIFF file is damaged: its \"COMT\" chunk declares 26 bytes, more than the file holds." << false;
    QTest::addRow("AIFF-C compressed with DWVW") << "aifc" << Damage::AifcCompression << QByteArray("DWVW")
        << "a.aifc" << "This AIFF-C file is compressed with DWVW, which cannot be decoded." << false;
    QTest::addRow("AIFF-C compressed with IMA ADPCM") << "aifc" << Damage::AifcCompression << QByteArray("ima4")
        << "a.aif" << "" << true;
    // The inserted chunk declares 1000000 bytes, the number the reason repeats, and its name
    // starts with a zero byte.
    QTest::addRow("AIFF with a chunk of unreadable name past the end") << "aiff" << Damage::AiffChunkPastEnd
        << QByteArray("\0SSN", 4) << "a.aiff"
        << "This AIFF file is damaged: a chunk with an unreadable name declares 1000000 bytes, more than the "
           "file holds." << false;
    QTest::addRow("FLAC cut inside its header") << "flac" << Damage::CutAt << QByteArray("30") << "a.flac"
        << "This FLAC file has a damaged or cut-short header." << false;
    QTest::addRow("Ogg file without a Vorbis stream") << "ogg" << Damage::OggWithoutVorbis << QByteArray()
        << "a.ogg" << "This Ogg file holds no Vorbis audio that can be decoded." << false;
    // The source is ignored: the whole file is replaced by an ftyp box and zeros.
    QTest::addRow("M4A that the audio library cannot read") << "wav" << Damage::M4aHeaderOnly << QByteArray()
        << "song.m4a" << "This M4A file is in a format that cannot be read." << false;
    QTest::addRow("file without an extension") << "wav" << Damage::TextOnly << QByteArray() << "README"
        << "This file is not in an audio format that can be recognised." << false;
    QTest::addRow("empty file") << "wav" << Damage::Empty << QByteArray() << "a.wav" << "Cannot open the input: the file is empty." << false;
    QTest::addRow("missing file") << "wav" << Damage::Missing << QByteArray() << "gone.wav"
        << "Cannot open the input: the file does not exist." << false;
    // Flipping starts at byte 200, so the header is untouched and the file opens; the damage shows
    // only when frames are decoded.
    QTest::addRow("FLAC whose audio loses sync") << "flac" << Damage::FlipBytesAfter << QByteArray("200")
        << "a.flac" << "This FLAC file is damaged: part of its audio cannot be decoded." << true;
}

// Catches the library's raw text, a path, or a reason that does not fit the damage
// reaching the user, and the file list and the conversion giving different reasons.
void TstFailureReason::damagedInputs()
{
    QFETCH(QString, source);
    QFETCH(Damage, damage);
    QFETCH(QByteArray, detail);
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    QFETCH(bool, opens);

    // One directory per row, named from the data tag with spaces turned into underscores, keeps
    // each row's input and out.wav apart and gives the path that the reason must not contain.
    const QString dir = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(dir));
    const QString input = dir + '/' + fileName;
    QByteArray bytes = good(source);
    // Keeps the fixed offsets used below, such as a cut at 40 or fmt + 24, inside the file.
    QVERIFY(bytes.size() > 100);
    // Is -1 for sources without "fmt ", which only the non-WAV cases have, and they never use it.
    const int fmt = bytes.indexOf("fmt ");
    switch (damage) {
    case Damage::Missing:
        break;
    case Damage::CutAt:
        // In a canonical WAV the fmt chunk runs from byte 12 to 36, so a cut at 20 lands inside it
        // and one at 40 falls after it, before any data.
        bytes.truncate(detail.toInt());
        break;
    case Damage::WavFormatTag:
        // Offsets follow the WAVE fmt layout: 8 bytes of id and size, then the format tag at +8,
        // channels at +10, sample rate at +12, bits per sample at +22 and cbSize at +24.
        putLe16(bytes, fmt + 8, quint16(detail.toUInt()));
        break;
    case Damage::WavChannels:
        putLe16(bytes, fmt + 10, quint16(detail.toUInt()));
        break;
    case Damage::WavRate:
        putLe32(bytes, fmt + 12, detail.toUInt());
        break;
    case Damage::WavBits:
        putLe16(bytes, fmt + 22, quint16(detail.toUInt()));
        break;
    case Damage::RenameFmtChunk:
        bytes.replace(fmt, 4, detail);
        break;
    case Damage::AdpcmExtraSize:
        putLe16(bytes, fmt + 24, 2);   // cbSize: Microsoft ADPCM needs at least 4
        break;
    case Damage::AifcCompression:
        // "NONE" is the compression id of the uncompressed good.aifc; the four bytes of `detail`
        // take its place.
        bytes.replace(bytes.indexOf("NONE"), 4, detail);
        break;
    case Damage::AiffChunkPastEnd: {
        QByteArray chunk = detail + QByteArray(4, '\0');
        // AIFF sizes are big-endian; inserting at 12, just after the FORM header, makes this the
        // first chunk.
        qToBigEndian<quint32>(1000000, chunk.data() + 4);
        bytes.insert(12, chunk);
        break;
    }
    case Damage::OggWithoutVorbis:
        // Only the Ogg capture pattern survives, followed by zeros, so no Vorbis header can be
        // found.
        bytes = "OggS" + QByteArray(200, '\0');
        break;
    case Damage::M4aHeaderOnly:
        // A 32-byte ftyp box (size 0x20) naming M4A, then nothing but 500 zero bytes.
        bytes = QByteArray("\0\0\0\x20" "ftypM4A \0\0\0\0M4A mp42isom\0\0\0\0", 32) + QByteArray(500, '\0');
        break;
    case Damage::TextOnly:
        bytes = QByteArray("These are notes about a song, not audio.\n").repeated(20);
        break;
    case Damage::Empty:
        bytes.clear();
        break;
    case Damage::FlipBytesAfter:
        // Every seventh byte from the offset is XORed with 0x55: with "200", bytes 200, 207, 214
        // and so on.
        for (int i = detail.toInt(); i < bytes.size(); i += 7)
            bytes[i] = char(bytes[i] ^ 0x55);
        break;
    }
    // For Missing nothing is written, so the input path does not exist when convert runs.
    if (damage != Damage::Missing)
        QVERIFY(writeFile(input, bytes));

    ConvertParams p;
    p.inputPath = input;
    p.outputPath = dir + QStringLiteral("/out.wav");
    // 16 kHz mono differs from the 8 kHz stereo of every source.
    p.sampleRate = 16000;
    p.channels = 1;
    p.bitsPerSample = 16;
    ConvertReport report;
    const int result = m_converter.convert(p, &report);
    // An empty reason marks a row that must convert with no reason at all.
    if (reason.isEmpty()) {
        QCOMPARE(result, int(kConverted));
        QCOMPARE(report.reason, QString());
    } else if (damage == Damage::FlipBytesAfter && result == kConverted) {
        // Whether any frame of the scrambled stream still decodes depends on the noise it
        // was made from: what decodes is kept, never as a clean success.
        QVERIFY2(!report.warnings.isEmpty(), "a damaged stream converted without a warning");
    } else {
        QVERIFY(result != kConverted);
        QCOMPARE(report.reason, reason);
    }
    // The reason names the problem without the row's directory, so no path reaches the user.
    QVERIFY(!report.reason.contains(dir));

    AudioFormat format;
    QString probeError;
    // The probe must open exactly the rows marked `opens`; when it fails, its error must be the
    // same sentence the conversion gave.
    QCOMPARE(probeAudioFormat(input, &format, &probeError), opens);
    if (!opens)
        QCOMPARE(probeError, reason);
}

void TstFailureReason::libraryTexts_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("reason");

    // Stages travel as int in the data table and are cast back to FailureContext::Stage before
    // use.
    const int open = FailureContext::Opening;
    const int decode = FailureContext::Decoding;
    // The library's text ends after the file name, so the reason comes from the .mp3 extension
    // alone.
    QTest::addRow("nothing said after the file name") << open << "/music/a.mp3" << ""
        << QStringList{"can't open input file `/music/a.mp3': "}
        << "This MP3 file cannot be read: it is damaged, or it uses a form of MP3 that cannot be decoded.";
    // The last message says nothing new, so the earlier "MAD lost sync" decides the reason.
    QTest::addRow("an earlier warning says more than the last failure") << open << "/music/a.mp3" << ""
        << QStringList{"MAD lost sync", "can't open input file `/music/a.mp3': "}
        << "This MP3 file holds no MPEG audio that can be decoded.";
    // With no messages and no extension, only a generic sentence remains.
    QTest::addRow("nothing said at all, no extension") << open << "/music/track" << "" << QStringList()
        << "This file is not an audio file that can be read.";
    QTest::addRow("size the library does not understand") << open << "/music/a.wav" << ""
        << QStringList{"Sorry, don't understand .wav size", "can't open input file `/music/a.wav': "}
        << "This WAV file declares a sample size that cannot be decoded.";
    QTest::addRow("no permission") << open << "/music/a.flac" << ""
        << QStringList{"can't open input file `/music/a.flac': Permission denied"}
        << "You do not have permission to read this file.";
    QTest::addRow("a FLAC stream that loses sync") << decode << "/music/a.flac" << "flac"
        << QStringList{"FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC"}
        << "This FLAC file is damaged: part of its audio cannot be decoded.";
    QTest::addRow("a read error of the disk") << decode << "/music/a.wav" << "wav"
        << QStringList{"Input/output error"} << "The file could not be read from its disk (input/output error).";
    QTest::addRow("decoding stops without a word") << decode << "/music/a.au" << "au"
        << QStringList{"premature EOF on .au input file"} << "This AU file ends early or its audio is damaged.";
    // fileType "flac" outweighs the .wav extension in choosing which format the reason names.
    QTest::addRow("the type found beats the extension") << decode << "/music/a.wav" << "flac"
        << QStringList{"FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER"}
        << "This FLAC file is damaged: part of its audio cannot be decoded.";
}

// Catches texts mapped to the wrong sentence, a later empty text hiding an earlier telling
// one, and the stage or the detected format ignored.
void TstFailureReason::libraryTexts()
{
    QFETCH(int, stage);
    QFETCH(QString, path);
    QFETCH(QString, fileType);
    QFETCH(QStringList, messages);
    QFETCH(QString, reason);

    FailureContext context;
    context.stage = FailureContext::Stage(stage);
    context.inputPath = path;
    context.fileType = fileType;
    context.messages = messages;
    // The reason depends only on the fields set above: stage, path, detected type and the messages
    // in order.
    QCOMPARE(plainFailureReason(context), reason);
}

// Runs the test class with a non-GUI application object, as the other audio tests do.
QTEST_GUILESS_MAIN(TstFailureReason)
#include "tst_failurereason.moc"
