// The conversion command as a pure function: parsing, refusals, output naming, and the
// file-system checks that keep a batch from destroying a user's files.

#include "core/conversioncommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestConversionCommand : public QObject
{
    Q_OBJECT

private:
    // The seven fields before the file list, in order: command word, rate, channels, bits, a fifth
    // numeric field, output folder and suffix. Every later field is an input file.
    static QStringList head(const QString &rate = "44100", const QString &channels = "2",
                            const QString &bits = "16")
    {
        return {"$DoConvert", rate, channels, bits, "0", "D:/out/", "-new"};
    }

    // Creates an empty file, truncating any that exists.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    // The worked example: both files land in the folder with the suffix before ".wav".
    void workedExample()
    {
        // The output is folder + base name + suffix + ".wav", so C:/music/b.WAV gives
        // D:/out/b-new.wav with a lower-case extension.
        const ConversionCommand cmd = parseCommandFields(
            splitCommand("$DoConvert,44100,2,16,0,D:/out/,-new,C:/music/a.wav,C:/music/b.WAV"));
        QVERIFY2(cmd.ok, qPrintable(cmd.error));
        QCOMPARE(cmd.params.sampleRate, 44100u);
        QCOMPARE(int(cmd.params.channels), 2);
        QCOMPARE(int(cmd.params.bitsPerSample), 16);
        QCOMPARE(cmd.files.size(), 2);
        QCOMPARE(cmd.files[0].inputPath, QString("C:/music/a.wav"));
        QCOMPARE(cmd.files[0].outputPath, QString("D:/out/a-new.wav"));
        QCOMPARE(cmd.files[1].outputPath, QString("D:/out/b-new.wav"));
    }

    // Values that would give a wrong or meaningless file refuse the whole command, with
    // a reason that names the field.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("reasonPart");
        QTest::addRow("empty command") << QStringList{""} << "empty";
        // The word is matched case-sensitively and must start at the first character.
        QTest::addRow("wrong command word") << QStringList{"$doconvert", "8000"} << "$DoConvert";
        QTest::addRow("blank before the word") << QStringList{" $DoConvert"} << "$DoConvert";
        QTest::addRow("rate zero") << head("0") << "sample rate 0";
        QTest::addRow("rate above 768000") << head("768001") << "sample rate 768001";
        QTest::addRow("rate not a number") << head("fast") << "sample rate \"fast\"";
        // An empty rate field is refused, unlike a rate field that is absent altogether, as
        // acceptedCommands shows.
        QTest::addRow("empty rate field") << head("") << "sample rate";
        QTest::addRow("no channels") << head("44100", "0") << "channel count 0";
        QTest::addRow("65 channels") << head("44100", "65") << "channel count 65";
        // 258 is 2 modulo 256 and 264 is 8, so the range check must see the full number before it
        // is narrowed into the 8-bit fields of ConvertParams.
        QTest::addRow("258 channels do not wrap to 2") << head("44100", "258") << "channel count 258";
        QTest::addRow("12 bits") << head("44100", "2", "12") << "bit depth 12";
        QTest::addRow("264 bits do not wrap to 8") << head("44100", "2", "264") << "bit depth 264";
        QTest::addRow("negative bits") << head("44100", "2", "-16") << "bit depth";
        // head() with the fifth field replaced by text.
        QStringList badExtra = head();
        badExtra[4] = "x";
        QTest::addRow("fifth field not a number") << badExtra << "fifth field \"x\"";
    }
    void refusals()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, reasonPart);
        const ConversionCommand cmd = parseCommandFields(fields);
        QVERIFY(!cmd.ok);
        QVERIFY2(cmd.error.contains(reasonPart), qPrintable(cmd.error));
    }

    void acceptedCommands_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<int>("files");
        // With only the word, the missing fields leave rate 0 and no files, and the command is
        // still accepted.
        QTest::addRow("the command word alone") << QStringList{"$DoConvert"} << 0u << 0;
        // The word is matched as a prefix, so $DoConvertNow passes.
        QTest::addRow("a longer command word") << QStringList{"$DoConvertNow", "22050"} << 22050u << 0;
        QTest::addRow("96000 stays 96000") << head("96000") << 96000u << 0;
        // The upper bound on the rate is inclusive.
        QTest::addRow("768000 is the highest rate") << head("768000") << 768000u << 0;
        QStringList withFile = head("8000");
        withFile << "a.wav";
        QTest::addRow("one file") << withFile << 8000u << 1;
    }
    void acceptedCommands()
    {
        QFETCH(QStringList, fields);
        QFETCH(quint32, rate);
        QFETCH(int, files);
        const ConversionCommand cmd = parseCommandFields(fields);
        QVERIFY2(cmd.ok, qPrintable(cmd.error));
        QCOMPARE(cmd.params.sampleRate, rate);
        QCOMPARE(cmd.files.size(), files);
    }

    // The string form splits at every comma; the list form keeps a comma in a name.
    void commasInPaths()
    {
        // Splitting at every comma gives ten fields, so the files are "/in/a", "b.wav" and the
        // empty field after the trailing comma.
        const ConversionCommand fromString =
            parseCommandFields(splitCommand("$DoConvert,8000,1,16,0,/out/,,/in/a,b.wav,"));
        QCOMPARE(fromString.files.size(), 3);
        QCOMPARE(fromString.files[2].inputPath, QString());   // trailing comma: one empty field

        // head's folder D:/out/ stays and the suffix is emptied, so the comma survives into
        // D:/out/a,b.wav.
        QStringList fields = head("8000", "1");
        fields[6] = "";
        fields << "/in/a,b.wav";
        const ConversionCommand fromList = parseCommandFields(fields);
        QCOMPARE(fromList.files.size(), 1);
        QCOMPARE(fromList.files[0].inputPath, QString("/in/a,b.wav"));
        QCOMPARE(fromList.files[0].outputPath, QString("D:/out/a,b.wav"));
    }

    // Positions are counted without wrapping: every field after the seventh is a file.
    void moreThan65536Fields()
    {
        // 70007 fields in all. An index that wrapped at 65536 would misplace the later files; the
        // last one, number 69999, must still get its own output name.
        QStringList fields = head();
        for (int i = 0; i < 70000; ++i)
            fields << QStringLiteral("/in/%1.wav").arg(i);
        const ConversionCommand cmd = parseCommandFields(fields);
        QVERIFY(cmd.ok);
        QCOMPARE(cmd.files.size(), 70000);
        QCOMPARE(cmd.files.last().outputPath, QString("D:/out/69999-new.wav"));
    }

    void outputNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addRow("suffix before .wav") << "/out/" << "-new" << "/in/a.wav" << "/out/a-new.wav";
        QTest::addRow("capital extension") << "/out/" << "-new" << "/in/b.WAV" << "/out/b-new.wav";
        // Only the final extension is replaced, and it is recognised in either case.
        QTest::addRow("only the last extension") << "/out/" << "-new" << "/in/A.WAV.WAV" << "/out/A.WAV-new.wav";
        QTest::addRow("other formats become .wav") << "/out/" << "-new" << "/in/song.flac" << "/out/song-new.wav";
        QTest::addRow("no suffix") << "/out/" << "" << "/in/song.flac" << "/out/song.wav";
        // A folder without a trailing slash gets one.
        QTest::addRow("folder without slash") << "D:/out" << "" << "C:/x/a.wav" << "D:/out/a.wav";
        QTest::addRow("suffix never enters the folder") << "/my.wav/" << "-n" << "/in/a.wav" << "/my.wav/a-n.wav";
        // An empty folder puts the output beside its input.
        QTest::addRow("empty folder: beside the input") << "" << "-16" << "/music/set/a.aiff" << "/music/set/a-16.wav";
        QTest::addRow("input at the root") << "/out" << "-x" << "/a.wav" << "/out/a-x.wav";
        QTest::addRow("root input beside itself") << "" << "-x" << "/a.wav" << "/a-x.wav";
        QTest::addRow("input without a folder") << "/out/" << "" << "a.ogg" << "/out/a.wav";
        QTest::addRow("name without extension") << "/out/" << "-n" << "/in/take1" << "/out/take1-n.wav";
        // The dot in v1.2 belongs to a folder name, so take has no extension and keeps its whole
        // name.
        QTest::addRow("dot in a folder name only") << "" << "-n" << "/in/v1.2/take" << "/in/v1.2/take-n.wav";
    }
    void outputNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(outputPathFor(folder, suffix, input), output);
    }

    // Paths that must never reach libsox, which would run or fetch them.
    void unsafeInputs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reasonPart");
        // unsafeInputReason only returns a text reason, so the command in this row is never run.
        QTest::addRow("pipe") << "|touch /tmp/vtc-pwned" << "shell command";
        QTest::addRow("web address") << "http://example.com/a.wav" << "web address";
        // These rows show that only an existing regular file passes: a missing path, a folder, a
        // device and an empty name are each refused.
        QTest::addRow("missing file") << "/no/such/file.wav" << "does not exist";
        QTest::addRow("folder") << "/tmp" << "folder";
        QTest::addRow("device") << "/dev/null" << "not a regular file";
        QTest::addRow("empty name") << "" << "No file name";
    }
    void unsafeInputs()
    {
        QFETCH(QString, path);
        QFETCH(QString, reasonPart);
        const QString reason = unsafeInputReason(path);
        QVERIFY2(reason.contains(reasonPart), qPrintable(reason));
    }

    // Outputs that would destroy a user's file are refused; only the later of two files
    // writing the same output is refused.
    void refusesDestructiveOutputs()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        touch(d + "/song.wav");
        touch(d + "/song.flac");
        touch(d + "/take.aiff");
        touch(d + "/take.ogg");
        touch(d + "/real.wav");
        // alias.flac is a symbolic link to real.wav. sub/up links back to d itself, so
        // d/sub/up/real.wav is d/real.wav under another path.
        QVERIFY(QFile::link(d + "/real.wav", d + "/alias.flac"));
        QVERIFY(QDir(d).mkdir("sub"));
        QVERIFY(QFile::link(d, d + "/sub/up"));

        QVector<BatchFile> files;
        // Each entry starts with an empty refusal. The comments on the entries below give the
        // expected outcome.
        auto add = [&](const QString &folder, const QString &suffix, const QString &input) {
            files.append({input, outputPathFor(folder, suffix, input), {}});
        };
        // The first file to claim an output keeps it, so entry 1 is refused rather than entry 0.
        add("", "", d + "/take.aiff");            // 0: fine, writes take.wav
        add("", "", d + "/take.ogg");             // 1: same output as 0
        add("", "", d + "/song.wav");             // 2: would overwrite itself
        // Refused although its path differs, because the linked folder resolves to the input
        // itself.
        add(d + "/sub/up/", "", d + "/real.wav"); // 3: the same file through a linked folder
        add("", "", d + "/song.flac");            // 4: would overwrite input 2
        add("", "-x", d + "/alias.flac");         // 5: fine, a link as input
        add("", "", "|rm -rf /");                 // 6: pipe
        // Created after entries 0 to 6 were added but before refuseUnsafeFiles, which looks at the
        // files as they are when it runs.
        touch(d + "/other.aiff");
        // other.wav becomes a hard link to song.wav, the same data under a second name. Writing
        // entry 7's output would therefore change input 2, although no path matches.
        QVERIFY(::link(QFile::encodeName(d + "/song.wav").constData(),
                       QFile::encodeName(d + "/other.wav").constData()) == 0);
        add("", "", d + "/other.aiff");           // 7: its output is a hard link to input 2
        // The bar is tested at the start of the whole path, which here begins with d.
        touch(d + "/|bar.flac");
        add("", "-x", d + "/|bar.flac");          // 8: fine, a real file whose name starts with a bar
        // refuseUnsafeFiles fills the refusal field of each entry in place; an empty refusal means
        // the entry was accepted.
        refuseUnsafeFiles(files);

        QVERIFY2(files[0].refusal.isEmpty(), qPrintable(files[0].refusal));
        QVERIFY2(files[1].refusal.contains("already writes"), qPrintable(files[1].refusal));
        QVERIFY2(files[2].refusal.contains("this input file itself"), qPrintable(files[2].refusal));
        QVERIFY2(files[3].refusal.contains("this input file itself"), qPrintable(files[3].refusal));
        QVERIFY2(files[4].refusal.contains("another input file"), qPrintable(files[4].refusal));
        QVERIFY2(files[5].refusal.isEmpty(), qPrintable(files[5].refusal));
        QVERIFY2(files[6].refusal.contains("shell command"), qPrintable(files[6].refusal));
        QVERIFY2(files[7].refusal.contains("another input file"), qPrintable(files[7].refusal));
        QVERIFY2(files[8].refusal.isEmpty(), qPrintable(files[8].refusal));
    }
};

QTEST_GUILESS_MAIN(TestConversionCommand)
#include "tst_conversioncommand.moc"
