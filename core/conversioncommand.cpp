/*
 * Turns command fields into a ConversionCommand. The first field must start with the command word,
 * and fields 2 to 5 go through the kNumberFields table. Fields 6 and 7 set the folder and suffix,
 * and each later field becomes a BatchFile whose output path is derived at once.
 * refuseUnsafeFiles() later marks files whose input is unsafe or whose output collides.
 */
#include "core/conversioncommand.h"

#include "audio/fileidentity.h"
#include "audio/targetformat.h"

#include <QSet>

namespace {

const QString kCommandWord = QStringLiteral("$DoConvert");

// The numeric fields 2 to 5, in order: what each is called in a message, where its value
// goes, and the rule it must meet (none for the fifth, which is only logged).
struct NumberField
{
    const char *name;
    void (*store)(ConvertParams &, quint32);
    QString (*problem)(quint64);
};

// This table is indexed by position minus kFirstNumberPosition, so its order must match positions
// 2 to 5.
const NumberField kNumberFields[] = {
    {"sample rate", [](ConvertParams &p, quint32 v) { p.sampleRate = v; }, sampleRateProblem},
    {"channel count", [](ConvertParams &p, quint32 v) { p.channels = quint8(v); }, channelCountProblem},
    {"bit depth", [](ConvertParams &p, quint32 v) { p.bitsPerSample = quint8(v); }, bitDepthProblem},
    {"fifth field", [](ConvertParams &p, quint32 v) { p.extraValue = v; }, nullptr},
};
constexpr int kFirstNumberPosition = 2;
constexpr int kFolderPosition = 6;
constexpr int kSuffixPosition = 7;

// Reads one numeric field into the command; returns an error text, or an empty string.
QString readNumber(const NumberField &field, const QString &text, ConversionCommand &cmd)
{
    bool parsed = false;
    // toUInt refuses empty text, signs and values beyond 32 bits, so "" or "-1" gives the error.
    const quint32 value = text.toUInt(&parsed, 10);
    if (!parsed)
        return QStringLiteral("The %1 \"%2\" is not a whole number.").arg(QLatin1String(field.name), text);
    if (field.problem) {
        const QString problem = field.problem(value);
        if (!problem.isEmpty())
            return problem;
    }
    field.store(cmd.params, value);
    return {};
}

} // namespace

QStringList splitCommand(const QString &command)
{
    return command.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

ConversionCommand parseCommandFields(const QStringList &fields)
{
    ConversionCommand cmd;
    // Splitting an empty string gives one empty field, which also counts as empty.
    if (fields.isEmpty() || (fields.size() == 1 && fields.first().isEmpty())) {
        cmd.error = QStringLiteral("The conversion command is empty.");
        return cmd;
    }
    if (!fields.first().startsWith(kCommandWord, Qt::CaseSensitive)) {
        cmd.error = QStringLiteral("The conversion command does not begin with %1: \"%2\".")
                        .arg(kCommandWord, fields.first().left(40));
        return cmd;
    }
    for (int i = 1; i < fields.size(); ++i) {
        // Positions are one-based, so fields[1] is the sample rate at position 2.
        const int position = i + 1;
        const QString &field = fields.at(i);
        if (position < kFolderPosition) {
            const NumberField &number = kNumberFields[position - kFirstNumberPosition];
            // The text of field 5 is recorded before parsing, so it is kept even when that field
            // fails.
            if (number.problem == nullptr) {
                cmd.extraSeen = true;
                cmd.extraText = field;
            }
            const QString error = readNumber(number, field, cmd);
            if (!error.isEmpty()) {
                cmd.error = error;
                return cmd;
            }
        } else if (position == kFolderPosition) {
            cmd.outputFolder = field;
        } else if (position == kSuffixPosition) {
            cmd.suffix = field;
        } else {
            BatchFile file;
            file.inputPath = field;
            // Uses the folder and suffix read so far; both precede every input field.
            file.outputPath = outputPathFor(cmd.outputFolder, cmd.suffix, field);
            cmd.files.append(file);
        }
    }
    cmd.ok = true;
    return cmd;
}

QString outputPathFor(const QString &folder, const QString &suffix, const QString &inputPath)
{
    // For example, "/music/a.b.flac" with an empty folder and suffix "-x" gives name "a.b.flac",
    // directory "/music/" and base "a.b", so the result is "/music/a.b-x.wav". Without a slash,
    // slash is -1 and the directory is empty.
    const int slash = inputPath.lastIndexOf(QLatin1Char('/'));
    const QString name = inputPath.mid(slash + 1);
    QString directory;
    if (folder.isEmpty())
        directory = inputPath.left(slash + 1);
    else
        directory = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".hidden" whole.
    const QString base = dot > 0 ? name.left(dot) : name;
    return directory + base + suffix + QStringLiteral(".wav");
}

QString defaultSuffix()
{
    return QStringLiteral("-converted");
}

QString suffixError(const QString &suffix)
{
    if (suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\')))
        return QStringLiteral("The suffix cannot contain \"/\" or \"\\\".");
    return {};
}

void refuseUnsafeFiles(QVector<BatchFile> &files)
{
    // The first pass gathers every safe input, so an output is also checked against inputs listed
    // after it.
    QSet<QString> inputs;
    for (const BatchFile &file : files) {
        if (unsafeInputReason(file.inputPath).isEmpty())
            inputs.insert(fileKey(file.inputPath));
    }
    QSet<QString> outputs;
    for (BatchFile &file : files) {
        // A file refused earlier keeps its reason and adds no output.
        if (!file.refusal.isEmpty())
            continue;
        file.refusal = unsafeInputReason(file.inputPath);
        if (!file.refusal.isEmpty())
            continue;
        const QString input = fileKey(file.inputPath);
        const QString output = fileKey(file.outputPath);
        if (output == input) {
            file.refusal = QStringLiteral("The output %1 would overwrite this input file itself; "
                                          "choose another folder or a name suffix.")
                               .arg(file.outputPath);
        } else if (inputs.contains(output)) {
            file.refusal = QStringLiteral("The output %1 would overwrite another input file of "
                                          "this batch; choose another folder or a name suffix.")
                               .arg(file.outputPath);
        } else if (outputs.contains(output)) {
            file.refusal = QStringLiteral("Another file of this batch already writes %1.")
                               .arg(file.outputPath);
        } else {
            // Only accepted outputs are remembered, so the first file to claim a path keeps it.
            outputs.insert(output);
        }
    }
}
