// The command line of vesk-tarnel-convert as a pure function: what each spelling asks
// for, and which mistakes are refused as usage errors before any file is touched.

#include "app/cli/cliopts.h"
#include "core/presets.h"

#include <QtTest>

// Data-driven tests of parseCliArguments. Each accepted row must give Run and is then compared
// field by field. Each refused row must give UsageError with a message containing a given word.
// Help and version are checked to take precedence over other arguments.
class TestCliOptions : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data()
    {
        // These columns match the CliOptions fields that accepted() compares one by one; the three
        // target numbers share one string column.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target");   // "rate/channels/bits"
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("listFile");
        QTest::addColumn<QStringList>("inputs");

        // With no options the result is 44100 Hz, 2 channels and 16 bits, the suffix "-converted",
        // jobs 0, no output folder and no list file.
        QTest::newRow("a file alone gets the window's defaults")
            << QStringList{"a.flac"} << "44100/2/16" << "" << "-converted" << 0 << false << false
            << QString() << QStringList{"a.flac"};
        QTest::newRow("a preset by its key sets all three numbers")
            << QStringList{"--preset", "telephony", "a.flac"} << "8000/1/16" << "" << "-converted" << 0
            << false << false << QString() << QStringList{"a.flac"};
        // The value "WIDEBAND-voice" differs from the preset's key in case and uses a hyphen, yet
        // it still resolves to 16000/1/16.
        QTest::newRow("a preset by its shown name, any case, blanks or hyphens")
            << QStringList{"--preset=WIDEBAND-voice", "a.flac"} << "16000/1/16" << "" << "-converted"
            << 0 << false << false << QString() << QStringList{"a.flac"};
        // Traced: -b 24 comes before the preset but still sets the bits, --rate=48000 sets the
        // rate, and cd supplies 2 channels, giving 48000/2/24.
        QTest::newRow("explicit numbers win over the preset, in any order")
            << QStringList{"-b", "24", "--preset", "cd", "--rate=48000", "a.flac"} << "48000/2/24" << ""
            << "-converted" << 0 << false << false << QString() << QStringList{"a.flac"};
        // Only the channel count changes to 1; the rate 44100 and the 16 bits come from the
        // default target.
        QTest::newRow("numbers alone fill in the rest from the default")
            << QStringList{"-c", "1", "a.flac"} << "44100/1/16" << "" << "-converted" << 0 << false
            << false << QString() << QStringList{"a.flac"};
        QTest::newRow("output folder, suffix, jobs, overwrite and json")
            << QStringList{"-o", "/tmp/out", "--suffix", "-16k", "-j", "3", "--overwrite", "--json", "x", "y"}
            << "44100/2/16" << "/tmp/out" << "-16k" << 3 << true << true << QString()
            << QStringList{"x", "y"};
        // An empty value after "=" is a valid suffix here, while the same spelling for --from-file
        // is refused below.
        QTest::newRow("an empty suffix is allowed") << QStringList{"--suffix=", "a"} << "44100/2/16"
            << "" << "" << 0 << false << false << QString() << QStringList{"a"};
        // A list file of "-" counts as a source of inputs, so this row passes where an empty
        // argument list is refused.
        QTest::newRow("a list from standard input needs no other input")
            << QStringList{"--from-file", "-"} << "44100/2/16" << "" << "-converted" << 0 << false
            << false << "-" << QStringList();
        QTest::newRow("skip-existing is the default and may be said")
            << QStringList{"--skip-existing", "a"} << "44100/2/16" << "" << "-converted" << 0 << false
            << false << QString() << QStringList{"a"};
        // Only the first --json is an option; the second one and "-x.wav" become inputs after
        // "--".
        QTest::newRow("after -- a name that looks like an option is a file")
            << QStringList{"--json", "--", "--json", "-x.wav"} << "44100/2/16" << "" << "-converted" << 0
            << false << true << QString() << QStringList{"--json", "-x.wav"};
        // "-s-8k" shows that an attached value may itself begin with a dash and is still taken as
        // the suffix.
        QTest::newRow("short options with their values attached")
            << QStringList{"-j4", "-r8000", "-c1", "-s-8k", "-o/tmp/o", "a"} << "8000/1/16" << "/tmp/o" << "-8k" << 4
            << false << false << QString() << QStringList{"a"};
        // Traced: -r 8000 is replaced by -r 22050, and the other numbers stay at 2 channels and 16
        // bits.
        QTest::newRow("the last of a repeated option wins")
            << QStringList{"-r", "8000", "-r", "22050", "a"} << "22050/2/16" << "" << "-converted" << 0
            << false << false << QString() << QStringList{"a"};
    }

    void accepted()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        QFETCH(QString, out);
        QFETCH(QString, suffix);
        QFETCH(int, jobs);
        QFETCH(bool, overwrite);
        QFETCH(bool, json);
        QFETCH(QString, listFile);
        QFETCH(QStringList, inputs);

        const CliParse parse = parseCliArguments(args);
        // On failure the parser's own error text is printed, so a wrongly refused row shows why.
        QVERIFY2(parse.action == CliParse::Run, qPrintable(parse.error));
        const CliOptions &o = parse.options;
        // The three numbers are joined as "rate/channels/bits", for example "8000/1/16", so one
        // comparison covers the whole target.
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(o.target.sampleRate).arg(o.target.channels)
                     .arg(o.target.bitsPerSample), target);
        QCOMPARE(o.outputFolder, out);
        QCOMPARE(o.suffix, suffix);
        QCOMPARE(o.jobs, jobs);
        QCOMPARE(o.overwrite, overwrite);
        QCOMPARE(o.json, json);
        QCOMPARE(o.listFile, listFile);
        QCOMPARE(o.inputs, inputs);
    }

    void refused_data()
    {
        // Only part of each error message is checked, so its wording can change around the
        // required word.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errorMentions");

        QTest::newRow("no input at all") << QStringList{} << "No input";
        QTest::newRow("options but no input") << QStringList{"--json", "-r", "8000"} << "No input";
        QTest::newRow("an unknown option") << QStringList{"--fast", "a"} << "--fast";
        QTest::newRow("an unknown short option") << QStringList{"-x", "a"} << "-x";
        // The error for an unknown preset must name a known preset, so the message has to list the
        // choices.
        QTest::newRow("an unknown preset lists the presets") << QStringList{"-p", "dvd", "a"} << "telephony";
        QTest::newRow("a value option at the end without its value") << QStringList{"a", "--rate"} << "--rate";
        QTest::newRow("a rate that is not a number") << QStringList{"-r", "44.1k", "a"} << "44.1k";
        QTest::newRow("a rate of zero") << QStringList{"-r", "0", "a"} << "sample rate";
        // A rate of 768001 is refused, and the message must state 768000 as the limit.
        QTest::newRow("a rate above the limit") << QStringList{"-r", "768001", "a"} << "768000";
        QTest::newRow("no channels") << QStringList{"-c", "0", "a"} << "channel";
        // Both 0 and 65 are refused; the accepted rows only use 1 and 2 channels.
        QTest::newRow("too many channels") << QStringList{"-c", "65", "a"} << "channel";
        QTest::newRow("a bit depth we do not write") << QStringList{"-b", "20", "a"} << "8, 16, 24 or 32";
        QTest::newRow("a suffix with a slash would leave the folder") << QStringList{"-s", "/x", "a"} << "suffix";
        QTest::newRow("a suffix with a backslash") << QStringList{"-s", "a\\b", "a"} << "suffix";
        QTest::newRow("zero jobs") << QStringList{"-j", "0", "a"} << "--jobs";
        QTest::newRow("jobs that are not a number") << QStringList{"-j", "all", "a"} << "--jobs";
        // The two modes cannot be combined, and the message must say they exclude each other.
        QTest::newRow("overwrite and skip-existing together")
            << QStringList{"--overwrite", "--skip-existing", "a"} << "exclude";
        // A bare "-" is not read as a file name; the message points the user to "--from-file -".
        QTest::newRow("a bare dash is not a file") << QStringList{"-"} << "--from-file -";
        // An empty list file name is refused, unlike the empty suffix that is accepted above.
        QTest::newRow("an empty list file name") << QStringList{"--from-file="} << "--from-file";
    }

    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorMentions);
        const CliParse parse = parseCliArguments(args);
        // The enum is compared as an int so a failure prints both values as numbers.
        QCOMPARE(int(parse.action), int(CliParse::UsageError));
        QVERIFY2(parse.error.contains(errorMentions), qPrintable(parse.error));
    }

    void helpAndVersionWinOverEverythingElse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::newRow("--help alone") << QStringList{"--help"} << int(CliParse::Help);
        // "-r x" would be a usage error on its own and no input is given, yet -h still produces
        // Help.
        QTest::newRow("-h after a bad value") << QStringList{"-h", "-r", "x"} << int(CliParse::Help);
        // --version is honoured even when it comes after an input.
        QTest::newRow("--version with inputs") << QStringList{"a", "--version"} << int(CliParse::Version);
        QTest::newRow("-V") << QStringList{"-V"} << int(CliParse::Version);
    }

    void helpAndVersionWinOverEverythingElse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        // The only thing checked here is the action.
        QCOMPARE(int(parseCliArguments(args).action), action);
    }

    // Every preset is reachable by its key and named in the help.
    void everyPresetIsOffered()
    {
        // The help text is built once and searched for each preset's key inside the loop.
        const QString help = cliHelpText();
        for (const Preset &p : presets()) {
            // Each preset's key must produce exactly that preset's three numbers.
            const CliParse parse = parseCliArguments({"--preset", p.key, "a"});
            QVERIFY2(parse.action == CliParse::Run, qPrintable(parse.error));
            QCOMPARE(parse.options.target.sampleRate, p.sampleRate);
            QCOMPARE(parse.options.target.channels, p.channels);
            QCOMPARE(parse.options.target.bitsPerSample, p.bitsPerSample);
            QVERIFY2(help.contains(p.key), qPrintable(p.key));
        }
    }
};

// The parser is tested without a window, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cliopts.moc"
