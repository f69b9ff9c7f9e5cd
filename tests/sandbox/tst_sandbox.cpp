/*
 * Tests the confinement of the worker's decoding children from outside. initTestCase runs one
 * conversion and one header probe through the escape-probe worker, with HOME and the other output
 * folder pointed into a temporary directory, and keeps the Done event and the standard error for
 * later slots. Other slots start their own workers, fork a child confined directly by
 * confineProcess, read /proc for process states, descendants and mapped libraries, or kill the
 * program or a worker and check which files stay. All slots share the temporary directory and the
 * files made in initTestCase, so that must run first.
 */
#include "sandbox/confine.h"
#include "tests/sandbox/workerrun.h"
#include "tests/support/audiofixtures.h"
#include "worker/workerprotocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ConvertParams request(const QString &input, const QString &output)
{
    // Every conversion here targets 22050 Hz, mono, 16 bits; the header and sample checks below
    // compare against these numbers.
    ConvertParams p;
    p.sampleRate = 22050;
    p.channels = 1;
    p.bitsPerSample = 16;
    p.inputPath = input;
    p.outputPath = output;
    return p;
}

QStringList hiddenAndAll(const QString &folder)
{
    // Hidden and System are included so that dot-named temporary .part files count too, and
    // sorting by name makes list comparisons independent of directory order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The process's state letter from /proc ('Z' for a zombie), or 0 when it is gone.
char processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself contain ')' or spaces, so the last ')' is used
    // and the state letter sits two bytes after it: in "12 (a) b) S 1" that is 'S'.
    const int close = text.lastIndexOf(')');
    // Text too short after the ')' yields 0, which callers treat as a process that is gone.
    return close > 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

// Every process below pid, found through the parent numbers in /proc.
QList<pid_t> descendantsOf(pid_t root)
{
    // Keyed by parent pid, with one entry for each child.
    QMultiMap<pid_t, pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        // Skips non-numeric entries such as "self".
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The process may have exited between the listing and the open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // After ") " the fields start with the state, so field 1 is the parent pid.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(pid_t(fields.at(1).toInt()), pid);
    }
    // Breadth-first walk from root; root itself is never in the result, and processes gone before
    // the scan are absent.
    QList<pid_t> found, queue{root};
    while (!queue.isEmpty()) {
        const pid_t p = queue.takeFirst();
        for (pid_t c : children.values(p)) {
            found << c;
            queue << c;
        }
    }
    return found;
}

} // namespace

// A decoder is confined before it reads its input: it can open only that input and its
// own temporary output, and cannot start programs, use the network or outlive the program.
class TstSandbox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void confinedChildOpensOnlyItsFiles_data();
    void confinedChildOpensOnlyItsFiles();
    void escapeFromTheWorkerIsRefused_data();
    void escapeFromTheWorkerIsRefused();
    void fileConvertsInsideTheSandbox();
    void headerProbeRunsInsideTheSandbox();
    void workerLoadsOnlyTheDecodersItsFilesNeed_data();
    void workerLoadsOnlyTheDecodersItsFilesNeed();
    void workersDieWithTheProgram();
    void temporaryFileOfAKilledWorkerIsRemovedNextTime();

private:
    // Holds every input, output and folder these slots make; home and other are the escape targets
    // given to the probe worker.
    QTemporaryDir dir;
    QString input, longInput, home, other, outFolder;
    WorkerEvent escapeRunDone;
    QString escapeRunErrors;
};

void TstSandbox::initTestCase()
{
    QVERIFY(dir.isValid());
    home = dir.filePath(QStringLiteral("home"));
    other = dir.filePath(QStringLiteral("other-output"));
    outFolder = dir.filePath(QStringLiteral("out"));
    for (const QString &d : {home, other, outFolder})
        QVERIFY(QDir().mkpath(d));
    input = dir.filePath(QStringLiteral("in.wav"));
    // makeTone returns an empty string on success; this input is 0.5 s of 44100 Hz stereo.
    QCOMPARE(makeTone(input, Tone{44100, 2, 16, QString(), 0.5}), QString());
    longInput = dir.filePath(QStringLiteral("long.wav"));
    // Five minutes long, so a conversion of it is still running when the kill tests strike.
    QCOMPARE(makeTone(longInput, Tone{48000, 1, 16, QString(), 300}), QString());

    // One conversion through the worker that tries to get out once confined.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only HOME and the other folder are overridden; the rest of the environment is kept.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("VTC_ESCAPE_OTHER_FOLDER"), other);
    WorkerRun worker(QStringLiteral(VTC_ESCAPE_PROBE_WORKER), env);
    QVERIFY(worker.send(encodeConvertRequest(request(input, outFolder + QStringLiteral("/in.wav")))));
    // Kept whatever kind comes back; fileConvertsInsideTheSandbox checks that it is Done.
    escapeRunDone = worker.waitFor(WorkerEvent::Done);
    QVERIFY(worker.send(encodeProbeRequest(input)));
    // The probe runs in the same worker after the conversion, so both children's attempts land in
    // one error output.
    QCOMPARE(worker.waitFor(WorkerEvent::Probed).kind, WorkerEvent::Probed);
    // Read only after both requests, so it holds both children's lines.
    escapeRunErrors = worker.errorOutput();
}

void TstSandbox::confinedChildOpensOnlyItsFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("allowed");
    // Only paths here; the slot itself writes the files for each row.
    const QString in = dir.filePath(QStringLiteral("rules-in"));
    const QString out = dir.filePath(QStringLiteral("rules-out"));
    QTest::addRow("its input can be read") << in << int(O_RDONLY) << true;
    QTest::addRow("its output can be written and truncated") << out << int(O_RDWR | O_TRUNC) << true;
    QTest::addRow("its input cannot be written") << in << int(O_WRONLY) << false;
    QTest::addRow("a file beside its input cannot be read") << dir.filePath(QStringLiteral("rules-other")) << int(O_RDONLY) << false;
    QTest::addRow("no new file beside its output") << dir.filePath(QStringLiteral("rules-new")) << int(O_WRONLY | O_CREAT) << false;
    // O_DIRECTORY opens the folder itself, as listing it would.
    QTest::addRow("its folder cannot be listed") << dir.path() << int(O_RDONLY | O_DIRECTORY) << false;
    QTest::addRow("a system file cannot be read") << QStringLiteral("/etc/hostname") << int(O_RDONLY) << false;
}

// Catches rules that let a confined process open more than its two files, or that keep
// it from using them.
void TstSandbox::confinedChildOpensOnlyItsFiles()
{
    QFETCH(QString, path);
    QFETCH(int, flags);
    QFETCH(bool, allowed);
    if (landlockAbi() < 3)
        QSKIP("this kernel's Landlock cannot confine file access (ABI 3 or newer needed)");
    // Each row rewrites the three files, but never makes rules-new, so its absence afterwards
    // shows that a create was refused.
    for (const char *name : {"rules-in", "rules-out", "rules-other"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("some bytes");
    }
    FileRules rules;
    rules.readFiles << dir.filePath(QStringLiteral("rules-in"));
    rules.writeFiles << dir.filePath(QStringLiteral("rules-out"));
    const QByteArray target = QFile::encodeName(path);
    // Flushed before fork so buffered output is not written twice, by parent and by child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // The child exits 3 when confinement fails, 0 when the open worked, 1 for EACCES and 2 for any
    // other error, so only 0 or 1 can match; a missing file (ENOENT) gives 2 and fails the row.
    if (child == 0) {
        QString error;
        if (!confineProcess(rules, &error))
            ::_exit(3);
        const int fd = ::open(target.constData(), flags | O_CLOEXEC, 0644);
        ::_exit(fd >= 0 ? 0 : errno == EACCES ? 1 : 2);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), allowed ? 0 : 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("rules-new"))));
}

void TstSandbox::escapeFromTheWorkerIsRefused_data()
{
    QTest::addColumn<QString>("attempt");
    for (const char *a : {"read /etc/passwd", "write into the home folder", "write into another output folder",
                          "write beside its own output", "write into its input", "connect a socket",
                          "open a local socket", "start /bin/sh", "list the output folder", "signal the worker"})
        QTest::newRow(a) << QString::fromLatin1(a);
}

// Catches a confinement that is missing, applied too late, or leaves one of the ways
// out open.
void TstSandbox::escapeFromTheWorkerIsRefused()
{
    QFETCH(QString, attempt);
    // The conversion's child and the probe's child each try once.
    const QString refused = QStringLiteral("escape %1: refused").arg(attempt);
    // Exactly two, one from each child; a third would mean another child tried.
    QVERIFY2(escapeRunErrors.count(refused) == 2, qPrintable(escapeRunErrors));
    QVERIFY2(!escapeRunErrors.contains(QStringLiteral("escape %1: ALLOWED").arg(attempt)), qPrintable(escapeRunErrors));
    // Every write attempt uses the name "escaped", so its absence shows no create got through,
    // whatever the log says.
    for (const QString &folder : {home, other, outFolder})
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/escaped")));
}

// Catches a sandbox so tight that the conversion itself breaks: the output has the
// same samples as the sox command line's conversion.
void TstSandbox::fileConvertsInsideTheSandbox()
{
    QCOMPARE(escapeRunDone.kind, WorkerEvent::Done);
    QVERIFY2(escapeRunDone.outcome.converted(), qPrintable(escapeRunDone.outcome.reason()));
    const QString output = outFolder + QStringLiteral("/in.wav");
    // The header must match the request: 1 channel, 22050 Hz, 16 bits.
    QCOMPARE(canonicalHeaderProblem(output, 1, 22050, 16), QString());
    const QString oracle = dir.filePath(QStringLiteral("oracle.raw"));
    // sox converts the same input to raw samples in the same format, as the reference.
    QCOMPARE(soxOracleRaw(input, oracle, 22050, 1, 16), QString());
    const WavReading read = readWav(output, oracle);
    QCOMPARE(read.error, QString());
    // 0.5 s at 22050 Hz is about 11025 samples, so more than 10000 shows the output is not cut
    // short.
    QVERIFY(read.samples > 10000);
    QCOMPARE(read.samples, read.oracleSamples);
    // Zero difference: the samples are identical to the reference.
    QCOMPARE(read.maxDifference, qint64(0));
    // Only the final file: no .part temporary and no "escaped" file is left.
    QCOMPARE(hiddenAndAll(outFolder), QStringList{QStringLiteral("in.wav")});
}

void TstSandbox::headerProbeRunsInsideTheSandbox()
{
    // The plain worker, without the escape probe.
    WorkerRun worker(QStringLiteral(VTC_WORKER));
    QVERIFY(worker.send(encodeProbeRequest(input)));
    const WorkerEvent probed = worker.waitFor(WorkerEvent::Probed);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    // Matches in.wav as made in initTestCase: 44100 Hz, stereo.
    QCOMPARE(probed.format.sampleRate, 44100.0);
    QCOMPARE(probed.format.channels, 2u);
}

// A worker loads a decoder when a file first needs it, in itself, and decodes that file
// again: its children can load nothing. One that meets only WAV files carries none of
// libsox's format plug-ins, and none ever carries libsox's sound device drivers (with
// the sound server, X11 and D-Bus libraries they bring), which every child would copy.
void TstSandbox::workerLoadsOnlyTheDecodersItsFilesNeed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("mapped");
    QTest::addColumn<QStringList>("notMapped");
    // Not mapped in any row.
    const QStringList devices{"libsox_fmt_alsa.so", "libsox_fmt_pulseaudio.so", "libsox_fmt_oss.so",
                              "libsox_fmt_ao.so", "libpulse.so", "libasound.so"};
    // (FFmpeg's libraries bring X11's for hardware decoding; the device drivers do too.)
    QTest::newRow("WAV: libsox's own reader, no plug-ins")
        << "in.wav" << QStringList() << (devices + QStringList{"libsox_fmt_", "libvesk-tarnel-ffmpeg", "libX11.so"});
    // FLAC goes through libsox's plug-in, so FFmpeg must stay out.
    QTest::newRow("FLAC: libsox's plug-in, not FFmpeg")
        << "tone.flac" << QStringList{"libsox_fmt_flac.so"} << (devices + QStringList{"libvesk-tarnel-ffmpeg", "libX11.so"});
    // Both mapped: the plug-ins are tried first, then FFmpeg.
    QTest::newRow("M4A: the plug-ins, then FFmpeg")
        << "tone.m4a" << QStringList{"libsox_fmt_flac.so", "libvesk-tarnel-ffmpeg"} << devices;
}

void TstSandbox::workerLoadsOnlyTheDecodersItsFilesNeed()
{
    QFETCH(QString, name);
    QFETCH(QStringList, mapped);
    QFETCH(QStringList, notMapped);
    const QString file = dir.filePath(name);
    // The FLAC and M4A files are made from in.wav; the WAV row uses in.wav itself.
    if (name.endsWith(QStringLiteral(".flac")))
        QCOMPARE(runSox({input, file}), QString());
    else if (name.endsWith(QStringLiteral(".m4a")))
        QCOMPARE(runFfmpeg({QStringLiteral("-i"), input, QStringLiteral("-c:a"), QStringLiteral("aac"), file}), QString());
    const QString folder = dir.filePath(QStringLiteral("decoders"));
    QVERIFY(QDir().mkpath(folder));
    // tone.flac becomes decoders/tone-flac.wav, so the rows' outputs never overwrite each other.
    const QString output = folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral("-") +
                           QFileInfo(name).suffix() + QStringLiteral(".wav");

    WorkerRun worker(QStringLiteral(VTC_WORKER));
    QVERIFY(worker.send(encodeConvertRequest(request(file, output))));
    const WorkerEvent done = worker.waitFor(WorkerEvent::Done);
    QCOMPARE(done.kind, WorkerEvent::Done);
    QVERIFY2(done.outcome.converted(), qPrintable(done.outcome.reason()));
    QCOMPARE(canonicalHeaderProblem(output, 1, 22050, 16), QString());
    QVERIFY(readWav(output).samples > 10000);

    // The worker's own memory map, read after Done; its children start as copies of it.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(worker.process.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray inMemory = maps.readAll();
    // Substring matches, so "libsox_fmt_" catches any plug-in.
    for (const QString &library : mapped)
        QVERIFY2(inMemory.contains(library.toUtf8()), qPrintable(library + QStringLiteral(" was not loaded")));
    for (const QString &library : notMapped)
        QVERIFY2(!inMemory.contains(library.toUtf8()), qPrintable(library + QStringLiteral(" was loaded")));
}

// Catches a worker or a decoding child that lives on after the program was killed, and
// a temporary file it leaves.
void TstSandbox::workersDieWithTheProgram()
{
    // A folder of its own, so the final emptiness check sees only this conversion's files.
    const QString output = dir.filePath(QStringLiteral("killed/out.wav"));
    QVERIFY(QDir().mkpath(QFileInfo(output).absolutePath()));
    QProcess program;
    program.start(QStringLiteral(VTC_KILL_TARGET), {QStringLiteral(VTC_WORKER), longInput, output});
    // The kill target prints "converting" at its first progress report.
    QVERIFY(program.waitForReadyRead(30000));
    QCOMPARE(program.readLine().trimmed(), QByteArray("converting"));
    const QList<pid_t> below = descendantsOf(pid_t(program.processId()));
    // Exactly two descendants: the worker and its decoding child.
    QCOMPARE(below.size(), 2);   // the worker and its decoding child

    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(5000));
    QElapsedTimer clock;
    clock.start();
    const auto alive = [&] {
        for (pid_t p : below) {
            // A zombie counts as dead, since its parent may not have reaped it yet.
            const char state = processState(p);
            if (state != 0 && state != 'Z')
                return true;
        }
        return false;
    };
    // Polls every 10 ms for up to 1000 ms of the same clock.
    while (alive() && clock.elapsed() < 1000)
        QThread::msleep(10);
    QVERIFY2(!alive(), "a worker process outlived the program by a second");
    // The same clock is used, so the file wait has only what is left of the one second.
    while (!hiddenAndAll(QFileInfo(output).absolutePath()).isEmpty() && clock.elapsed() < 1000)
        QThread::msleep(10);
    QCOMPARE(hiddenAndAll(QFileInfo(output).absolutePath()), QStringList());
}

// Catches a killed worker's temporary file that stays forever, and a cleanup that takes
// files that are not ours.
void TstSandbox::temporaryFileOfAKilledWorkerIsRemovedNextTime()
{
    const QString folder = dir.filePath(QStringLiteral("abandoned"));
    QVERIFY(QDir().mkpath(folder));
    // Named in the dotted .part shape of a temporary file, but made by no worker; the cleanup must
    // leave it.
    QFile foreign(folder + QStringLiteral("/.notes.txt.x1y2.part"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    {
        WorkerRun worker(QStringLiteral(VTC_WORKER));
        QVERIFY(worker.send(encodeConvertRequest(request(longInput, folder + QStringLiteral("/long.wav")))));
        // Waits for the first progress, so the temporary file exists before the kill.
        QCOMPARE(worker.waitFor(WorkerEvent::Progress).kind, WorkerEvent::Progress);
        ::kill(pid_t(worker.process.processId()), SIGKILL);
        QVERIFY(worker.process.waitForFinished(5000));
    }
    const QStringList left = hiddenAndAll(folder);
    // The foreign file and the killed worker's temporary file.
    QCOMPARE(left.size(), 2);
    QVERIFY2(left.join(' ').contains(QRegularExpression(QStringLiteral("\\.long\\.wav\\.[0-9a-z]+\\.part"))),
             qPrintable(left.join(' ')));

    WorkerRun next(QStringLiteral(VTC_WORKER));
    // A new conversion into the same folder is what should remove the abandoned file.
    QVERIFY(next.send(encodeConvertRequest(request(input, folder + QStringLiteral("/in.wav")))));
    const WorkerEvent done = next.waitFor(WorkerEvent::Done);
    QVERIFY2(done.outcome.converted(), qPrintable(done.outcome.reason()));
    // The killed worker's .part is gone, the foreign one stays, and the new output is there; '.'
    // sorts before 'i'.
    QCOMPARE(hiddenAndAll(folder), (QStringList{QStringLiteral(".notes.txt.x1y2.part"), QStringLiteral("in.wav")}));
}

QTEST_GUILESS_MAIN(TstSandbox)
#include "tst_sandbox.moc"
