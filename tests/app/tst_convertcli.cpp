// vesk-tarnel-convert as a user runs it: the real program and its worker processes on files
// made by the sox command line. Results are read back by python: its json module for the
// JSON lines and its wave module for the files written.

#include "tests/support/audiofixtures.h"
#include "tests/support/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// VTC_APP_DIR is set at build time, so the tests run the program as it was built.
const QString kProgram = QStringLiteral(VTC_APP_DIR "/vesk-tarnel-convert");

// The result of one run of the program: its exit code, whether it ended abnormally, and everything
// it wrote to each stream.
struct Run
{
    int exitCode = -1;
    // This is true when the process did not exit normally, which includes being killed after a
    // timeout.
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Starts the program in cwd, writes input to its standard input and then closes it. A program
// reading "--from-file -" therefore sees the end of the list; with empty input it sees the end at
// once. Both output streams are collected after the program finishes.
Run run(const QStringList &args, const QString &cwd, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(kProgram, args);
    p.write(input);
    p.closeWriteChannel();
    Run r;
    // After 120 seconds the program is killed and reaped, so a hung run is reported as crashed
    // instead of blocking the test.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Each JSON line as python's json module reads it, one "status input" string per line in
// the order written; with the output's rate/channels/bits as python's wave module reads
// them for a converted file. An unparsable line becomes "NOT JSON: ...".
QStringList pythonResults(const QByteArray &jsonLines, const QString &cwd)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    // The script requires exactly this set of keys. A line with extra or missing keys becomes
    // "KEYS: ...", so the comparison fails and shows the keys the line actually had.
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import sys, json, wave\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    try:\n"
        "        o = json.loads(line)\n"
        "    except ValueError:\n"
        "        print('NOT JSON: ' + line); continue\n"
        "    keys = {'input','output','status','reason','warnings','inputFormat','clippedSamples','dithered'}\n"
        "    if set(o) != keys:\n"
        "        print('KEYS: ' + ' '.join(sorted(o))); continue\n"
        "    s = o['status'] + ' ' + o['input']\n"
        "    if o['status'] == 'converted':\n"
        "        w = wave.open(o['output'])\n"
        "        s += ' %d/%d/%d' % (w.getframerate(), w.getnchannels(), 8 * w.getsampwidth())\n"
        "    print(s)\n")});
    p.write(jsonLines);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Standard error is appended so that a python traceback, for example from wave.open on a bad
    // output, appears in the list and fails the comparison.
    const QString text = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the files under folder, recursively, as sorted paths relative to folder. Callers pass
// hidden as true wherever they look for .part files, so those are found even when their names
// start with a dot.
QStringList filesBelow(const QString &folder, bool hidden = false)
{
    QStringList files;
    // The empty QDir::Filters() leaves only QDir::Files when hidden files are not wanted.
    QDirIterator it(folder, QDir::Files | (hidden ? QDir::Hidden : QDir::Filters()),
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}


} // namespace

// Runs the built program as a separate process. Inputs are made once in a shared temporary
// directory, and each check of results goes through python.
class TestConvertCli : public QObject
{
    Q_OBJECT

private:
    // This directory is shared by all test functions; tests that must not disturb it make their
    // own QTemporaryDir.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Every test depends on the program existing, so this fails early if it was not built.
        QVERIFY(QFileInfo(kProgram).isExecutable());
        QDir(dir.path()).mkpath("in/sub");
        Tone stereo;
        stereo.rate = 48000;
        // makeTone returns an empty string on success; anything else is the error text.
        QCOMPARE(makeTone(path("in/a.wav"), stereo), QString());
        Tone mono;
        mono.rate = 22050;
        mono.channels = 1;
        mono.bits = 24;
        QCOMPARE(makeTone(path("in/sub/b.flac"), mono), QString());
        // This file begins like a WAV but cannot be converted, giving the failed case in the rows
        // that list it.
        QVERIFY(writeFile(path("in/damaged.wav"), "RIFF\x10\0\0\0WAVEjunk"));
        // Long enough that a run of six is still converting when it is stopped.
        Tone minute;
        // One minute at 48 kHz makes each conversion last long enough for the later tests to stop
        // a run part-way.
        minute.rate = 48000;
        minute.seconds = 60;
        QCOMPARE(makeTone(path("long.flac"), minute), QString());
    }

    // The exit status and each file's result, for the main paths and the mistakes.
    void exitStatusAndResults_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("existingOutput");   // out/a-converted.wav written by sox first: "", "complete", "cut short"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("results");

        // These two inputs convert in every row that uses them; the other rows add failing or
        // repeated inputs to them.
        const QStringList good{"in/a.wav", "in/sub/b.flac"};
        // The telephony preset gives 8000/1/16, so both outputs have that format whatever their
        // sources were.
        QTest::newRow("every file converts: status 0, outputs in the target format")
            << (QStringList{"--json", "-o", "out", "-p", "telephony"} + good) << QString() << 0
            << QStringList{"converted in/a.wav 8000/1/16", "converted in/sub/b.flac 8000/1/16"};
        // One failure makes the exit status 1, but the files before and after it are still
        // converted.
        QTest::newRow("a damaged file among good ones: the others convert, status 1")
            << QStringList{"--json", "-o", "out", "in/a.wav", "in/damaged.wav", "in/sub/b.flac"}
            << QString() << 1
            << QStringList{"converted in/a.wav 44100/2/16", "failed in/damaged.wav",
                           "converted in/sub/b.flac 44100/2/16"};
        QTest::newRow("a file that does not exist fails with status 1")
            << QStringList{"--json", "-o", "out", "in/missing.flac"} << QString() << 1
            << QStringList{"failed in/missing.flac"};
        // The sox output at 8000/1/16 matches the target asked for by -r 8000 -c 1 with the
        // default 16 bits, so it counts as already done.
        QTest::newRow("a complete output from an earlier run is skipped, status 0")
            << QStringList{"--json", "-o", "out", "-r", "8000", "-c", "1", "in/a.wav"}
            << QString("complete")
            << 0 << QStringList{"skipped in/a.wav"};
        // The same output with 3 bytes removed is no longer taken as complete and is written
        // again.
        QTest::newRow("an output cut short is converted again")
            << QStringList{"--json", "-o", "out", "-r", "8000", "-c", "1", "in/a.wav"}
            << QString("cut short")
            << 0 << QStringList{"converted in/a.wav 8000/1/16"};
        QTest::newRow("--overwrite converts a complete output again")
            << QStringList{"--json", "--overwrite", "-o", "out", "-r", "8000", "-c", "1", "in/a.wav"}
            << QString("complete")
            << 0 << QStringList{"converted in/a.wav 8000/1/16"};
        // "in/sub/../sub/b.flac" also maps to out/b-converted.wav, which the second input has
        // already claimed.
        QTest::newRow("two inputs with one output name: the second fails")
            << QStringList{"--json", "-o", "out", "in/a.wav", "in/sub/b.flac", "in/sub/../sub/b.flac"}
            << QString() << 1
            << QStringList{"converted in/a.wav 44100/2/16", "converted in/sub/b.flac 44100/2/16",
                           "failed in/sub/../sub/b.flac"};
        // Traced: with no -o the output goes beside the input, and with an empty suffix in/a.wav
        // would become in/a.wav again.
        QTest::newRow("an input that would be its own output is refused, never overwritten")
            << QStringList{"--json", "--suffix=", "in/a.wav"} << QString() << 1
            << QStringList{"failed in/a.wav"};
        // A bit depth of 12 is refused by the parser, so nothing is started.
        QTest::newRow("a usage error: status 2 and nothing converted")
            << QStringList{"--json", "-o", "out", "-b", "12", "in/a.wav"} << QString() << 2 << QStringList();
    }

    void exitStatusAndResults()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, existingOutput);
        QFETCH(int, exitCode);
        QFETCH(QStringList, results);

        // Each row starts with no output folder, so outputs from an earlier row cannot change its
        // result.
        QDir(path("out")).removeRecursively();
        // The input's bytes are saved so the end of the test can prove that no row changed it.
        const QByteArray inputBefore = [&] { QFile f(path("in/a.wav")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QByteArray existingBytes;
        if (!existingOutput.isEmpty()) {
            QVERIFY(QDir().mkpath(path("out")));
            const QString out = path("out/a-converted.wav");
            // runSox returns an empty string on success.
            QCOMPARE(runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", out, "synth", "0.05", "sine", "300"}), QString());
            QFile f(out);
            // The file is opened ReadWrite so it can be shortened and then read back through the
            // same handle.
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (existingOutput == "cut short")
                QVERIFY(f.resize(f.size() - 3));
            // Reading from the start after the resize, these bytes are what a skipped row must
            // leave untouched.
            existingBytes = f.readAll();
        }
        const Run r = run(args, dir.path());
        QVERIFY2(!r.crashed, r.err.constData());
        QCOMPARE(r.exitCode, exitCode);
        QStringList got = pythonResults(r.out, dir.path());
        // A failed file's line ends with its input; the reason is checked to be there.
        for (QString &line : got) {
            if (line.startsWith("failed "))
                QVERIFY2(r.out.contains("\"reason\":\"") && !r.out.contains("\"reason\":\"\",\"status\":\"failed\""),
                         r.out.constData());
        }
        QCOMPARE(got, results);
        // A usage error must write nothing to standard output, point to --help on standard error
        // and create no output folder.
        if (exitCode == 2) {
            QVERIFY(r.out.isEmpty());
            QVERIFY2(r.err.contains("--help"), r.err.constData());
            QVERIFY(!QFileInfo::exists(path("out")));
        }
        // A skipped output must be byte for byte what sox wrote, not a rewrite of it.
        if (!results.isEmpty() && results.first().startsWith("skipped")) {
            QFile f(path("out/a-converted.wav"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), existingBytes);
        }
        // The input must be unchanged in every row, including the row where the output would share
        // its name.
        QFile in(path("in/a.wav"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), inputBefore);
        // Hidden files are included so that no leftover .part file beside the inputs can go
        // unnoticed.
        QCOMPARE(filesBelow(path("in"), true).filter(".part"), QStringList());
        QDir(path("out")).removeRecursively();
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("says");
        QTest::newRow("--help shows the usage and the presets") << "--help" << "--from-file";
        // VTC_VERSION is defined at build time, so the output must contain the built version.
        QTest::newRow("--version shows the version") << "--version" << VTC_VERSION;
    }

    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(QString, says);
        const Run r = run({option}, dir.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(says.toUtf8()), r.out.constData());
        // Help and version go only to standard output.
        QVERIFY(r.err.isEmpty());
    }

    // Progress goes to standard error only while it is a terminal (here one made by
    // script(1)); standard output carries nothing but the results either way.
    void progressOnlyOnTerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("standard error is a pipe: no progress") << false;
        QTest::newRow("standard error is a terminal: a progress line") << true;
    }

    void progressOnlyOnTerminal()
    {
        QFETCH(bool, terminal);
        // Two copies of the minute-long file make the run long enough for the progress display to
        // appear.
        QTemporaryDir work;
        QVERIFY(QFile::copy(path("long.flac"), work.filePath("one.flac")));
        QVERIFY(QFile::copy(path("long.flac"), work.filePath("two.flac")));
        // Standard output is redirected to a file in both cases, so only standard error differs
        // between them. -j 1 makes the two files convert one after the other.
        const QString command = kProgram + " -j 1 -r 44100 one.flac two.flac > results.txt";
        QByteArray err;
        if (terminal) {
            QProcess p;
            p.setWorkingDirectory(work.path());
            // Under script, standard error is a terminal. -q hides script's own messages, -f
            // flushes as output comes, -e passes on the command's exit code, and the terminal
            // output is saved in "typescript".
            p.start("script", {"-qfec", command, "typescript"});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            QFile t(work.filePath("typescript"));
            QVERIFY(t.open(QIODevice::ReadOnly));
            err = t.readAll();
        } else {
            QProcess p;
            p.setWorkingDirectory(work.path());
            p.start("sh", {"-c", command});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            err = p.readAllStandardError();
        }
        // A carriage return followed by erase-to-end-of-line redraws the progress line in place,
        // and this happens only on a terminal.
        QCOMPARE(err.contains("\r\x1b[K"), terminal);
        QCOMPARE(err.contains("/2 files"), terminal);
        // The closing summary is written to standard error whether or not it is a terminal.
        QVERIFY2(err.contains("2 converted"), err.constData());
        QFile results(work.filePath("results.txt"));
        QVERIFY(results.open(QIODevice::ReadOnly));
        // Without --json, each result is a plain "status: input -> output" line.
        QCOMPARE(results.readAll(), QByteArray("converted: one.flac -> one-converted.wav\n"
                                               "converted: two.flac -> two-converted.wav\n"));
    }

    // When the reader of the results goes away ("| head -n 1"), the run stops instead of
    // converting the rest for nobody, and says so by its exit status.
    void stopsWhenNobodyReads()
    {
        QTemporaryDir work;
        QStringList names;
        // Six minute-long inputs with one worker cannot all finish before head closes the pipe.
        for (int i = 0; i < 6; ++i) {
            names.append(QStringLiteral("f%1.flac").arg(i));
            QVERIFY(QFile::copy(path("long.flac"), work.filePath(names.last())));
        }
        QProcess p;
        p.setWorkingDirectory(work.path());
        // PIPESTATUS[0] makes the shell exit with the program's status rather than head's.
        p.start("bash", {"-c", kProgram + " --json -j 1 -r 44100 -o out " + names.join(' ')
                                   + " | head -n 1; exit ${PIPESTATUS[0]}"});
        QVERIFY(p.waitForFinished(120000));
        // Bash reports 128 + SIGPIPE whether the program exits with that code or is ended by the
        // signal.
        QCOMPARE(p.exitCode(), 128 + SIGPIPE);
        const QStringList written = filesBelow(work.filePath("out"), true);
        // Fewer outputs than inputs shows that the run stopped instead of finishing the list.
        QVERIFY2(written.size() < names.size(), qPrintable(written.join(' ')));
        QCOMPARE(written.filter(".part"), QStringList());
    }

    // A list on standard input: one path a line, blank lines and Windows line ends too.
    void listFromStandardInput()
    {
        QDir(path("out")).removeRecursively();
        // The list has a CRLF line end, a blank line and an absolute path. The blank line gives no
        // input and the "\r" is not kept in the first path.
        const Run r = run({"--json", "--from-file", "-", "-o", "out"}, dir.path(),
                          "in/a.wav\r\n\n" + path("in/sub/b.flac").toUtf8() + "\n");
        QCOMPARE(r.exitCode, 0);
        // Each result line shows the input exactly as the list gave it, so the absolute path stays
        // absolute.
        QCOMPARE(pythonResults(r.out, dir.path()),
                 (QStringList{"converted in/a.wav 44100/2/16",
                              "converted " + path("in/sub/b.flac") + " 44100/2/16"}));
        // With -o both outputs go directly into out; b.flac's sub folder is not recreated there.
        QCOMPARE(filesBelow(path("out")), (QStringList{"a-converted.wav", "b-converted.wav"}));
        QDir(path("out")).removeRecursively();
    }

    // A folder is searched recursively; run again, everything is skipped, and the outputs
    // written beside their inputs are not taken for new inputs.
    void folderBesideInputsTwice()
    {
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath("music/deep"));
        QVERIFY(QFile::copy(path("in/a.wav"), work.filePath("music/a.wav")));
        QVERIFY(QFile::copy(path("in/sub/b.flac"), work.filePath("music/deep/b.flac")));
        // notes.txt is not audio. It produces no result line at all: not failed and not skipped.
        QVERIFY(writeFile(work.filePath("music/notes.txt"), "not audio"));

        const Run first = run({"--json", "music"}, work.path());
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(pythonResults(first.out, work.path()),
                 (QStringList{"converted music/a.wav 44100/2/16", "converted music/deep/b.flac 44100/2/16"}));
        // The trailing slash still yields "music/a.wav", so both runs report identical input
        // paths.
        const Run second = run({"--json", "music/"}, work.path());
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(pythonResults(second.out, work.path()),
                 (QStringList{"skipped music/a.wav", "skipped music/deep/b.flac"}));
        // Each output sits beside its input, and the second run adds nothing, which shows the
        // outputs were not converted again as inputs.
        QCOMPARE(filesBelow(work.filePath("music"), true),
                 (QStringList{"a-converted.wav", "a.wav", "deep/b-converted.wav", "deep/b.flac", "notes.txt"}));
    }

    // Stopped half-way, by Ctrl+C (to the whole process group, as a terminal sends it),
    // SIGTERM, or kill -9 of the program and its workers: no partial output under an
    // output's name, and the same command run again converts exactly what is missing.
    void resumeAfterKill_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("wholeGroup");
        QTest::newRow("Ctrl+C") << int(SIGINT) << true;
        QTest::newRow("SIGTERM to the program") << int(SIGTERM) << false;
        QTest::newRow("kill -9 of the program and its workers") << int(SIGKILL) << true;
    }

    void resumeAfterKill()
    {
        QFETCH(int, signal);
        QFETCH(bool, wholeGroup);

        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath("in"));
        QStringList inputs;
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("in/long%1.flac").arg(i);
            QVERIFY(QFile::copy(path("long.flac"), work.filePath(name)));
            inputs.append(name);
        }
        // The same arguments are used again after the stop, so the second run repeats exactly the
        // same command.
        const QStringList args = QStringList{"--json", "-j", "2", "-r", "44100", "-o", "out"} + inputs;

        // setsid makes the program lead its own process group, as a terminal's job would.
        QProcess p;
        p.setWorkingDirectory(work.path());
        p.start("setsid", QStringList{kProgram} + args);
        QVERIFY(p.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Every 20 ms this checks for a .part file, a sign that a conversion is under way. It
        // gives up after 60 seconds.
        while (filesBelow(work.filePath("out"), true).filter(".part").isEmpty() && waited.elapsed() < 60000)
            QTest::qWait(20);
        QVERIFY2(!filesBelow(work.filePath("out"), true).filter(".part").isEmpty(), "no conversion started");
        // The started process's id is also used as the group id, and a negative id signals the
        // whole group.
        const pid_t group = pid_t(p.processId());
        QVERIFY(::kill(wholeGroup ? -group : group, signal) == 0);
        QVERIFY(p.waitForFinished(60000));
        // The workers die a moment after the program: wait until none of the group is left.
        for (int i = 0; i < 500 && ::kill(-group, 0) == 0; ++i)
            QTest::qWait(10);
        // kill with signal 0 fails once no process in the group remains, which proves the workers
        // were not left running.
        QVERIFY(::kill(-group, 0) != 0);
        if (signal == SIGKILL) {
            // After SIGKILL there is no exit code and no results to check, only the files on disk.
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            // After SIGINT or SIGTERM the program exits normally with 128 + signal, after writing
            // a line for each file it had sent.
            QCOMPARE(p.exitCode(), 128 + signal);
            // Every file sent has its line: converted before the signal, or cancelled.
            const QByteArray json = p.readAllStandardOutput();
            const QStringList lines = pythonResults(json, work.path());
            for (const QString &line : lines)
                QVERIFY2(line.startsWith("converted ") || line.startsWith("cancelled "), json.constData());
            QCOMPARE(filesBelow(work.filePath("out"), true).filter(".part"), QStringList());
        }
        // Whatever carries an output's name is complete, as python's wave module reads it.
        const QStringList before = filesBelow(work.filePath("out"));
        // Each complete output is checked against the run's target: 44100 Hz, with the default 2
        // channels and 16 bits.
        for (const QString &name : before)
            QCOMPARE(canonicalHeaderProblem(work.filePath("out/" + name), 2, 44100, 16), QString());
        // If every output already existed, the stop came too late to test resuming.
        QVERIFY2(before.size() < inputs.size(), "the run was not stopped half-way");

        const Run again = run(args, work.path());
        QCOMPARE(again.exitCode, 0);
        QStringList expected;
        // Traced: in/long3.flac maps to long3-converted.wav. Inputs whose output already existed
        // must be skipped and the rest converted.
        for (const QString &input : inputs) {
            const QString output = QFileInfo(input).completeBaseName() + "-converted.wav";
            expected.append(before.contains(output) ? "skipped " + input : "converted " + input + " 44100/2/16");
        }
        QCOMPARE(pythonResults(again.out, work.path()), expected);
        QCOMPARE(filesBelow(work.filePath("out"), true).filter(".part"), QStringList());
        // After resuming there is exactly one output per input and no leftover .part files.
        QCOMPARE(filesBelow(work.filePath("out"), true).size(), inputs.size());
        for (const QString &name : filesBelow(work.filePath("out")))
            QCOMPARE(canonicalHeaderProblem(work.filePath("out/" + name), 2, 44100, 16), QString());
    }
};

QTEST_GUILESS_MAIN(TestConvertCli)
#include "tst_convertcli.moc"
