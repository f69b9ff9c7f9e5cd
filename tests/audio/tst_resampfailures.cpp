/*
 * Checks that conversions which must fail do so cleanly, using one shared Resampling instance and
 * a temporary folder made once. Each failures() row gets its own folder holding a copy of a good
 * tone and an existing output, changes the input or the parameters as its Case says, and then
 * checks four things: the result code, a fragment of the reason, that the folder listing and the
 * input are unchanged, and that the old output survives. After every failure,
 * expectNextFileConverts shows the same converter still works. The other tests cover pipe- and
 * URL-like input names, a full 64 KiB tmpfs, cancelling from the progress callback, and symbolic
 * links at the output or temporary name.
 */
#include "audio/resampling.h"
#include "audio/soxchain.h"
#include "audio/soxruntime.h"
#include "audio/tempfile.h"
#include "tests/support/audiofixtures.h"
#include "tests/support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sox.h>

#include <atomic>

namespace {

// Each value picks one arrangement in failures(), and failures_data pairs it with the result code
// and reason fragment expected.
enum class Case {
    MissingInput, RandomBytes, EmptyFile, AbsurdRate, AbsurdRateStep, TooManyChannels, InputIsFolder,
    MissingOutputFolder, OutputIsInput, OutputLinksToInput, OutputIsFolder, UnsupportedBits, OutputOver4GiB,
};

// Little-endian byte strings for the WAV header fields, whatever the host's byte order.
QByteArray le32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray le16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }

// A 16-bit PCM WAV file whose header says whatever the test needs.
QByteArray craftedWav(quint16 channels, quint32 rate, quint32 dataSize, int bytesPresent)
{
    // Block align is bytes per frame at 16 bits: 2 bytes per channel, so stereo gives 4 and 100
    // channels give 200.
    const quint16 align = quint16(channels * 2);
    // The RIFF size is 36 + dataSize: "WAVE" (4), the fmt chunk with its header (24) and the data
    // chunk header (8). bytesPresent may be smaller than dataSize, so the header can claim data
    // that is not in the file.
    return "RIFF" + le32(36 + dataSize) + "WAVEfmt " + le32(16) + le16(1) + le16(channels) + le32(rate)
        + le32(rate * align) + le16(align) + le16(16) + "data" + le32(dataSize)
        + QByteArray(bytesPresent, '\x01');
}

// A file that cannot be opened reads as "<missing>", so a comparison still tells a removed file
// from an emptied one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden and system entries are listed too, so a leftover dot-named temporary file shows up in the
// before/after comparison, and sorting by name makes two listings comparable.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Written at the output path before each failure, then compared afterwards to prove the existing
// output was left untouched.
const QByteArray kPrecious("an existing output that a failed conversion must not touch");

} // namespace

// Needed so Case can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Case)

// Conversions that must fail: each with its own reason, nothing of the user's lost, no
// partial or temporary file left, and the next file converting as usual.
class TstResampFailures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failures_data();
    void failures();
    void pipeInputIsNeverRun_data();
    void pipeInputIsNeverRun();
    void diskFull();
    void cancelMidFile();
    void outputLinkIsReplacedNotFollowed();
    void linkAtTemporaryNameIsNotFollowed();

private:
    ConvertParams params(const QString &input, const QString &output) const;
    void expectNextFileConverts(const QString &dir);

    QTemporaryDir m_dir;
    QString m_tone;        // a good input, made once
    // One converter serves every test, so a failure that left it in a bad state would show up in
    // later conversions.
    Resampling m_converter;
};

void TstResampFailures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
    Tone tone;
    tone.seconds = 0.05;
    QCOMPARE(makeTone(m_tone, tone), QString());
}

// The shared target is 22050 Hz mono 16-bit, and individual cases override fields of the copy they
// get.
ConvertParams TstResampFailures::params(const QString &input, const QString &output) const
{
    ConvertParams p;
    p.inputPath = input;
    p.outputPath = output;
    p.sampleRate = 22050;
    p.channels = 1;
    p.bitsPerSample = 16;
    return p;
}

// The output is removed again afterwards, so the folder's listing is as it was; on the 64 KiB
// tmpfs, 0.05 s at 22050 Hz mono 16-bit is about 2.2 KB and fits.
void TstResampFailures::expectNextFileConverts(const QString &dir)
{
    const QString output = dir + QStringLiteral("/next.wav");
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(m_tone, output), &report), int(kConverted));
    QCOMPARE(canonicalHeaderProblem(output, 1, 22050, 16), QString());
    QFile::remove(output);
}

void TstResampFailures::failures_data()
{
    QTest::addColumn<Case>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason");

    QTest::addRow("missing input") << Case::MissingInput << int(kInputNotOpened) << "does not exist";
    QTest::addRow("random bytes") << Case::RandomBytes << int(kInputNotOpened) << "is not really in WAV format";
    QTest::addRow("empty file") << Case::EmptyFile << int(kInputNotOpened) << "is empty";
    QTest::addRow("absurd sample rate") << Case::AbsurdRate << int(kFailed) << "sample rate of 50000000 Hz";
    QTest::addRow("2 Hz input") << Case::AbsurdRateStep << int(kFailed) << "from 2 Hz to 22050 Hz is too large a step";
    QTest::addRow("too many channels") << Case::TooManyChannels << int(kFailed) << "declares 100 channels";
    QTest::addRow("input is a folder") << Case::InputIsFolder << int(kInputNotOpened) << "not a regular file";
    QTest::addRow("missing output folder") << Case::MissingOutputFolder << int(kFailed) << "does not exist";
    QTest::addRow("output is the input") << Case::OutputIsInput << int(kFailed) << "is the input file itself";
    QTest::addRow("output links to the input") << Case::OutputLinksToInput << int(kFailed) << "is the input file itself";
    QTest::addRow("output is a folder") << Case::OutputIsFolder << int(kFailed) << "is a folder";
    QTest::addRow("output over 4 GiB") << Case::OutputOver4GiB << int(kFailed) << "more than a WAV file can";
    QTest::addRow("12 bits asked for") << Case::UnsupportedBits << int(kFailed) << "12 bits per sample";
}

// Catches a failure reported as success or without a reason, an existing output
// destroyed, a temporary file left behind, or a converter that stops working after it.
void TstResampFailures::failures()
{
    QFETCH(Case, kind);
    QFETCH(int, result);
    QFETCH(QString, reason);

    // The data tag names the folder, so rows never see each other's files.
    const QString dir = m_dir.filePath(QStringLiteral("fail-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    QString input = dir + QStringLiteral("/in.wav");
    QString output = dir + QStringLiteral("/out.wav");
    QVERIFY(QFile::copy(m_tone, input));
    QVERIFY(writeFile(output, kPrecious));
    ConvertParams p = params(input, output);

    switch (kind) {
    case Case::MissingInput:
        p.inputPath = dir + QStringLiteral("/absent.wav");
        break;
    case Case::RandomBytes: {
        QByteArray noise(4000, '\0');
        // Deterministic bytes from 0 to 250 that form no valid header.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QVERIFY(writeFile(input, noise));
        break;
    }
    case Case::EmptyFile:
        QVERIFY(writeFile(input, {}));
        break;
    case Case::AbsurdRate:
        // A rate of 50 MHz in an otherwise valid header, with all 200 data bytes present.
        QVERIFY(writeFile(input, craftedWav(1, 50000000, 200, 200)));
        break;
    case Case::AbsurdRateStep:
        // A 2 Hz input: reaching 22050 Hz would be a ratio above 11000, which the converter must
        // refuse as too large a step.
        QVERIFY(writeFile(input, craftedWav(1, 2, 200, 200)));
        break;
    case Case::TooManyChannels:
        QVERIFY(writeFile(input, craftedWav(100, 44100, 400, 400)));
        break;
    case Case::InputIsFolder:
        p.inputPath = dir;
        break;
    case Case::MissingOutputFolder:
        p.outputPath = dir + QStringLiteral("/absent/out.wav");
        break;
    case Case::OutputIsInput:
        // The path climbs out of the folder and back in, so it names in.wav without being the same
        // string; only comparing the files themselves can catch it.
        p.outputPath = dir + QStringLiteral("/../") + QFileInfo(dir).fileName() + QStringLiteral("/in.wav");
        break;
    case Case::OutputLinksToInput:
        // The existing output is replaced by a link to the input, which is why its check against
        // kPrecious is skipped below.
        QVERIFY(QFile::remove(output));
        QVERIFY(QFile::link(input, output));
        break;
    case Case::OutputIsFolder:
        p.outputPath = dir + QStringLiteral("/folder.wav");
        QVERIFY(QDir().mkpath(p.outputPath));
        break;
    case Case::OutputOver4GiB: {
        // 3 GiB of 16-bit stereo, sparse on disk, widened to 24 bits and 48 kHz: 4.9 GB.
        const quint32 size = 3u << 30;
        // writeFile writes only the 44-byte header, since bytesPresent is 0.
        QVERIFY(writeFile(input, craftedWav(2, 44100, size, 0)));
        // Makes the file as long as its header claims, so that reading will not stop early on
        // missing data.
        QVERIFY(QFile::resize(input, 44 + qint64(size)));
        // At 48 kHz, 24-bit stereo (6 bytes per frame), the 805306368 input frames become about
        // 876.5 million, over 2^32 bytes in total, beyond the WAV header's 32-bit size fields.
        p.sampleRate = 48000;
        p.channels = 2;
        p.bitsPerSample = 24;
        break;
    }
    case Case::UnsupportedBits:
        p.bitsPerSample = 12;
        break;
    }
    // The snapshots are taken after the case's setup, so only changes made by convert() count.
    const QStringList before = entries(dir);
    const QByteArray inputBefore = contents(p.inputPath);

    ConvertReport report;
    QCOMPARE(m_converter.convert(p, &report), result);
    QVERIFY2(report.reason.contains(reason), qPrintable(report.reason));
    QCOMPARE(entries(dir), before);
    QCOMPARE(contents(p.inputPath), inputBefore);
    if (kind != Case::OutputLinksToInput)
        QCOMPARE(contents(output), kPrecious);
    expectNextFileConverts(dir);
}

void TstResampFailures::pipeInputIsNeverRun_data()
{
    QTest::addColumn<QString>("inputName");   // relative to the test's working folder
    QTest::addColumn<bool>("fileExists");     // a real file of that name is there

    // Each name would make libsox run a shell command or fetch a URL if it were passed through as
    // given.
    QTest::addRow("shell command") << "|touch ran" << false;
    QTest::addRow("shell command with a path") << "|touch ./ran" << false;
    QTest::addRow("URL") << "http://127.0.0.1:9/x.wav" << false;
    // The same name as a real file in the working folder must convert like any other file.
    QTest::addRow("a real file whose name starts with a bar") << "|touch ran" << true;
}

// Catches a path handed to libsox as given: libsox runs "|cmd" through the shell and
// fetches URLs with a download tool.
void TstResampFailures::pipeInputIsNeverRun()
{
    QFETCH(QString, inputName);
    QFETCH(bool, fileExists);

    const QString dir = m_dir.filePath(QStringLiteral("pipe-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    const QString previous = QDir::currentPath();
    // The working folder is changed so that relative names resolve inside the row's folder, where
    // "touch ran" would create its file; it is restored right after the conversion, before the
    // checks.
    QVERIFY(QDir::setCurrent(dir));
    if (fileExists)
        QVERIFY(QFile::copy(m_tone, inputName));
    ConvertReport report;
    const int result = m_converter.convert(params(inputName, dir + QStringLiteral("/out.wav")), &report);
    QVERIFY(QDir::setCurrent(previous));

    // A file named "ran" would prove the shell command was run.
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/ran")));
    if (fileExists) {
        QCOMPARE(result, int(kConverted));
    } else {
        QCOMPARE(result, int(kInputNotOpened));
        QVERIFY2(report.reason.contains(QStringLiteral("does not exist")), qPrintable(report.reason));
    }
}

// Catches a full disk reported as success, a partial output, or an existing output lost.
void TstResampFailures::diskFull()
{
    const QString mountPoint = m_dir.filePath(QStringLiteral("small-disk"));
    QVERIFY(QDir().mkpath(mountPoint));
    QProcess mount;
    // Mounting needs privileges, and where it fails the test is skipped rather than failed.
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here: %1")
                             .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed())));
    // The destructor unmounts on every exit from the test, including an early return from a failed
    // check.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};

    const QString input = m_dir.filePath(QStringLiteral("long-for-disk.wav"));
    Tone tone;
    tone.seconds = 2;
    // The target is 44100 Hz stereo 16-bit, so 2 s is 2 × 44100 × 4 = 352800 bytes, far more than
    // the 64 KiB disk holds.
    QCOMPARE(makeTone(input, tone), QString());
    const QString output = mountPoint + QStringLiteral("/out.wav");
    QVERIFY(writeFile(output, kPrecious));

    ConvertParams p = params(input, output);
    p.sampleRate = 44100;
    p.channels = 2;
    ConvertReport report;
    QCOMPARE(m_converter.convert(p, &report), int(kFailed));
    QVERIFY2(report.reason.contains(QStringLiteral("No space left on device")), qPrintable(report.reason));
    QCOMPARE(contents(output), kPrecious);
    // Only the old output is left: no partial file or temporary file remains on the full disk.
    QCOMPARE(entries(mountPoint), QStringList{QStringLiteral("out.wav")});
    expectNextFileConverts(mountPoint);
}

// Catches a cancel request that is ignored, leaves a partial output or a temporary file,
// or replaces the existing output.
void TstResampFailures::cancelMidFile()
{
    const QString dir = m_dir.filePath(QStringLiteral("cancel"));
    QVERIFY(QDir().mkpath(dir));
    const QString input = dir + QStringLiteral("/long.wav");
    Tone tone;
    tone.rate = 96000;
    tone.bits = 24;
    // Long enough that the conversion is still running when its first progress report
    // after the start arrives, however fast the machine.
    tone.seconds = 120;
    QCOMPARE(makeTone(input, tone), QString());
    const QString output = dir + QStringLiteral("/out.wav");
    QVERIFY(writeFile(output, kPrecious));

    // Handed to the converter by pointer through control.cancel, which reads it during the
    // conversion.
    std::atomic_bool cancel{false};
    QString temporary;
    QElapsedTimer sinceCancel;
    ConvertControl control;
    control.cancel = &cancel;
    control.temporaryFile = [&](const QString &path) { temporary = path; };
    // The first report above zero proves the temporary file exists mid-conversion, then starts the
    // timer and requests the cancel; later reports do nothing, because cancel is already set.
    control.progress = [&](double fraction) {
        if (fraction > 0 && !cancel) {
            QVERIFY(QFileInfo::exists(temporary));
            sinceCancel.start();
            cancel = true;
        }
    };
    ConvertReport report;
    QCOMPARE(m_converter.convert(params(input, output), &report, control), int(kCancelled));
    QVERIFY(cancel);
    // The conversion must return within 500 ms of the cancel request.
    QVERIFY2(sinceCancel.elapsed() < 500, qPrintable(QString::number(sinceCancel.elapsed())));
    QVERIFY(!report.reason.isEmpty());
    QCOMPARE(QFileInfo(temporary).absolutePath(), dir);
    // The temporary file was beside the output with a name starting with '.', and it must be gone
    // once the conversion is cancelled.
    QVERIFY(QFileInfo(temporary).fileName().startsWith(QLatin1Char('.')));
    QVERIFY(!QFileInfo::exists(temporary));
    QCOMPARE(contents(output), kPrecious);
    QCOMPARE(entries(dir), (QStringList{QStringLiteral("long.wav"), QStringLiteral("out.wav")}));
}

// Catches an output written through a link someone placed at the output's name.
void TstResampFailures::outputLinkIsReplacedNotFollowed()
{
    const QString dir = m_dir.filePath(QStringLiteral("links"));
    QVERIFY(QDir().mkpath(dir));
    const QString victim = dir + QStringLiteral("/victim.txt");
    const QString output = dir + QStringLiteral("/out.wav");
    QVERIFY(writeFile(victim, kPrecious));
    QVERIFY(QFile::link(victim, output));

    // The report argument is left out here.
    QCOMPARE(m_converter.convert(params(m_tone, output)), int(kConverted));
    QCOMPARE(contents(victim), kPrecious);
    // The link itself is replaced by a regular file, so the file it pointed to stays intact.
    QVERIFY(!QFileInfo(output).isSymLink());
    QCOMPARE(canonicalHeaderProblem(output, 1, 22050, 16), QString());
}

// Catches libsox opening the temporary file by its name: a link put there after the file
// was created would be followed, and the file it points to emptied.
void TstResampFailures::linkAtTemporaryNameIsNotFollowed()
{
    const QString dir = m_dir.filePath(QStringLiteral("templink"));
    QVERIFY(QDir().mkpath(dir));
    const QString victim = dir + QStringLiteral("/victim.txt");
    QVERIFY(writeFile(victim, kPrecious));
    QFile temp;
    QString error;
    QVERIFY2(createTemporaryBeside(dir + QStringLiteral("/out.wav"), &temp, &error), qPrintable(error));
    // With the name deleted and a link put in its place, the still-open handle is the only way to
    // reach the file that was created.
    QVERIFY(QFile::remove(temp.fileName()));
    QVERIFY(QFile::link(victim, temp.fileName()));

    ensureSoxInitialised();
    sox_format_t *in = sox_open_read(QFile::encodeName(m_tone).constData(), nullptr, nullptr, nullptr);
    QVERIFY(in);
    // The chain gets both the name and the open handle; the victim staying intact shows the name
    // was not opened again.
    const ChainRunResult outcome = runSoxChain(in, params(m_tone, dir + QStringLiteral("/out.wav")),
                                             temp.fileName(), temp.handle(), 0, ConvertControl());
    sox_close(in);
    QCOMPARE(contents(victim), kPrecious);
    QCOMPARE(outcome.reason, QString());
    QCOMPARE(outcome.result, int(kConverted));
    QVERIFY(temp.size() > 44);   // the samples went into the file we created
}

QTEST_GUILESS_MAIN(TstResampFailures)
#include "tst_resampfailures.moc"
