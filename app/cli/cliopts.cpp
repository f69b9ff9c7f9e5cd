/*
 * Turns the words after the program name into a CliParse and builds the --help text.
 * parseCliArguments walks the arguments once, setting flags at once and collecting the value
 * options as raw strings. After the walk it fills unset numbers from the chosen or default preset
 * and checks them with parseCommandFields. It then checks the suffix, --jobs and that some input
 * was given. Every failure returns a UsageError parse carrying a message. cliHelpText reads the
 * same preset list and format limits, so the help keeps step with what the parser accepts.
 */
#include "app/cli/cliopts.h"

#include "audio/targetformat.h"
#include "core/conversioncommand.h"
#include "core/presets.h"

#include <QVector>

namespace {

// Options that take a value, by their long and short spellings.
struct ValueOption
{
    QString longName;
    QString shortName;
};

// Built once on first use. Both spellings of each option map to its long name, and the dispatch in
// parseCliArguments compares against that long name only.
const QVector<ValueOption> &valueOptions()
{
    static const QVector<ValueOption> all{
        {QStringLiteral("--preset"), QStringLiteral("-p")},
        {QStringLiteral("--rate"), QStringLiteral("-r")},
        {QStringLiteral("--channels"), QStringLiteral("-c")},
        {QStringLiteral("--bits"), QStringLiteral("-b")},
        {QStringLiteral("--out"), QStringLiteral("-o")},
        {QStringLiteral("--suffix"), QStringLiteral("-s")},
        {QStringLiteral("--jobs"), QStringLiteral("-j")},
        {QStringLiteral("--from-file"), QStringLiteral("-f")},
    };
    return all;
}

// The long name of a value option spelled either way, or an empty string.
QString valueOptionName(const QString &spelling)
{
    // Linear scan of the eight entries; for example "-r" and "--rate" both give "--rate", while
    // "-x" gives the empty string that callers treat as unknown.
    for (const ValueOption &o : valueOptions()) {
        if (spelling == o.longName || spelling == o.shortName)
            return o.longName;
    }
    return {};
}

CliParse usageError(const QString &error)
{
    CliParse parse;
    parse.action = CliParse::UsageError;
    parse.error = error;
    return parse;
}

// Keys joined with ", ", for the message that names an unknown preset.
QString presetList()
{
    QStringList keys;
    for (const Preset &p : presets())
        keys.append(p.key);
    return keys.join(QStringLiteral(", "));
}

} // namespace

CliParse parseCliArguments(const QStringList &arguments)
{
    CliParse parse;
    CliOptions &o = parse.options;
    // These stay null when the option is absent, which isNull() tells apart from a value that was
    // given; only null ones are filled from the preset after the walk.
    QString rate;   // null until given
    QString channels;
    QString bits;
    QString preset;
    QString jobs;
    bool skipExisting = false;
    // Set before the walk so that a --suffix later overwrites it.
    o.suffix = defaultSuffix();

    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // An argument is an input when it follows "--" or does not start with '-'. A bare "-" is
        // refused unless it follows "--", so "-- -" names a file called "-".
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (arg == QLatin1String("-") && !optionsEnded)
                return usageError(QStringLiteral("\"-\" is not a file; to read paths from standard "
                                                 "input, use --from-file -."));
            o.inputs.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so later arguments are not checked: "--help --bogus" gives Help, while
        // "--bogus --help" fails on "--bogus" first.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parse.action = CliParse::Help;
            return parse;
        }
        if (arg == QLatin1String("--version") || arg == QLatin1String("-V")) {
            parse.action = CliParse::Version;
            return parse;
        }
        if (arg == QLatin1String("--json")) {
            o.json = true;
            continue;
        }
        if (arg == QLatin1String("--overwrite")) {
            o.overwrite = true;
            continue;
        }
        if (arg == QLatin1String("--skip-existing")) {
            skipExisting = true;
            continue;
        }
        // A value option: "--name VALUE", "--name=VALUE", "-x VALUE" or "-xVALUE".
        QString name = arg;
        QString value;
        bool hasValue = false;
        const int equals = arg.indexOf(QLatin1Char('='));
        // The '=' form is only read for long names: "--rate=48000" splits into "--rate" and
        // "48000". "--json=1" keeps the name "--json=1"; that is no value option, so the whole
        // argument is reported as unknown.
        if (arg.startsWith(QLatin1String("--")) && equals > 0) {
            name = arg.left(equals);
            value = arg.mid(equals + 1);
            hasValue = true;
        } else if (!arg.startsWith(QLatin1String("--")) && arg.size() > 2
                   && !valueOptionName(arg.left(2)).isEmpty()) {
            // A short option glued to its value: "-r48000" gives "-r" and "48000". A bare "-r" has
            // size 2, skips this branch, and takes the next argument instead.
            name = arg.left(2);
            value = arg.mid(2);
            hasValue = true;
        }
        const QString option = valueOptionName(name);
        if (option.isEmpty())
            return usageError(QStringLiteral("Unknown option %1.").arg(name));
        if (!hasValue) {
            // The next argument is taken whatever it looks like, so "-o -j" makes "-j" the output
            // folder.
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("The option %1 needs a value.").arg(name));
            value = arguments.at(++i);
        }
        // A repeated option overwrites its earlier value, so the last one wins. The final else can
        // only be --from-file, because every other long name in the table is matched before it.
        if (option == QLatin1String("--preset"))
            preset = value;
        else if (option == QLatin1String("--rate"))
            rate = value;
        else if (option == QLatin1String("--channels"))
            channels = value;
        else if (option == QLatin1String("--bits"))
            bits = value;
        else if (option == QLatin1String("--out"))
            o.outputFolder = value;
        else if (option == QLatin1String("--suffix"))
            o.suffix = value;
        else if (option == QLatin1String("--jobs"))
            jobs = value;
        else
            o.listFile = value;
    }

    // Checked after the walk, so the order of the two flags does not matter. Apart from this
    // check, --skip-existing changes nothing.
    if (skipExisting && o.overwrite)
        return usageError(QStringLiteral("--skip-existing and --overwrite exclude each other."));
    // The preset (or the default one) gives the numbers that --rate, --channels and
    // --bits leave unsaid.
    const Preset *base = &defaultPreset();
    // A given preset must exist. Without one, the default preset supplies the numbers, and
    // presetKey stays empty.
    if (!preset.isNull()) {
        base = findPreset(preset);
        if (!base)
            return usageError(QStringLiteral("There is no preset \"%1\"; the presets are: %2.")
                                  .arg(preset, presetList()));
        o.presetKey = base->key;
    }
    // Each number falls back on its own: "--preset X --rate 48000" keeps X's channels and bits.
    if (rate.isNull())
        rate = QString::number(base->sampleRate);
    if (channels.isNull())
        channels = QString::number(base->channels);
    if (bits.isNull())
        bits = QString::number(base->bitsPerSample);
    // The numbers are checked by the same rules as every conversion command.
    const ConversionCommand cmd = parseCommandFields(
        {QStringLiteral("$DoConvert"), rate, channels, bits, QStringLiteral("0")});
    if (!cmd.ok)
        return usageError(cmd.error);
    o.target = cmd.params;

    const QString suffixProblem = suffixError(o.suffix);
    if (!suffixProblem.isEmpty())
        return usageError(suffixProblem);
    // toInt fails on text such as "4x" or "", and the < 1 test refuses 0 and negatives. The 0 that
    // means one job per core can therefore only come from leaving --jobs out.
    if (!jobs.isNull()) {
        bool ok = false;
        o.jobs = jobs.toInt(&ok);
        if (!ok || o.jobs < 1)
            return usageError(QStringLiteral("--jobs wants a whole number of at least 1, not \"%1\".")
                                  .arg(jobs));
    }
    // A run needs at least one input argument or a list file; both together are allowed.
    if (o.listFile.isNull() && o.inputs.isEmpty())
        return usageError(QStringLiteral("No input: name files or folders, or give a list with "
                                         "--from-file."));
    // Catches a --from-file whose value is empty but not null, such as an empty next argument.
    if (!o.listFile.isNull() && o.listFile.isEmpty())
        return usageError(QStringLiteral("--from-file needs a file name, or - for standard input."));
    parse.action = CliParse::Run;
    return parse;
}

// The first arg(a, b) fills %1 with the default suffix and %2 with the preset lines. Each later
// single arg() fills the lowest placeholder left, %3 to %6 in turn. Preset keys are padded to 12
// columns so the numbers line up.
QString cliHelpText()
{
    QStringList depths;
    for (const unsigned bits : targetBitDepths())
        depths.append(QString::number(bits));
    const QString bitDepthList = depths.join(QStringLiteral(", "));
    QString presetLines;
    for (const Preset &p : presets())
        presetLines += QStringLiteral("  %1%2 Hz, %3 ch, %4 bit (%5)\n")
                           .arg(p.key.leftJustified(12))
                           .arg(p.sampleRate)
                           .arg(p.channels)
                           .arg(p.bitsPerSample)
                           .arg(p.name);
    return QStringLiteral(
               "Usage: vesk-tarnel-convert [OPTION]... FILE|FOLDER...\n"
               "       vesk-tarnel-convert [OPTION]... --from-file LIST\n"
               "Convert audio files to WAV files with a canonical 44-byte header.\n"
               "Folders are searched recursively for audio files.\n"
               "\n"
               "Target format (default: the cd preset):\n"
               "  -p, --preset NAME     one of the presets below\n"
               "  -r, --rate HZ         sample rate, %3 to %4\n"
               "  -c, --channels N      channel count, 1 to %5\n"
               "  -b, --bits N          bits per sample: %6\n"
               "Output:\n"
               "  -o, --out DIR         output folder (default: beside each input)\n"
               "  -s, --suffix TEXT     added to each name before .wav (default: %1)\n"
               "      --skip-existing   skip a file whose output is already complete (default)\n"
               "      --overwrite       convert every file, replacing existing outputs\n"
               "Run:\n"
               "  -f, --from-file LIST  read input paths from LIST, one a line (- for standard input)\n"
               "  -j, --jobs N          files converted at once (default: one per core)\n"
               "      --json            one JSON object per file on standard output\n"
               "  -h, --help            show this help\n"
               "  -V, --version         show the version\n"
               "\n"
               "Presets:\n"
               "%2"
               "\n"
               "Exit status: 0 when every file converted or was skipped, 1 when any failed,\n"
               "2 for a usage error, 128 + the signal when stopped by one (130 for Ctrl+C,\n"
               "143 for SIGTERM, 141 when standard output is closed by its reader).\n")
        .arg(defaultSuffix(), presetLines)
        .arg(kMinTargetRate)
        .arg(kMaxTargetRate)
        .arg(kMaxChannels)
        .arg(bitDepthList);
}
