#include "core/conversioncommand.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kCommandWord = QStringLiteral("$DoConvert");

bool parseNumber(const QString &text, quint32 *value)
{
    bool ok = false;
    *value = text.toUInt(&ok, 10);
    return ok;
}

QString numberError(const QString &what, const QString &text)
{
    return QStringLiteral("The %1 \"%2\" is not a whole number.").arg(what, text);
}

// Fields 2 to 5: the numbers of the batch. Returns an error text, or an empty string.
QString readNumber(int position, const QString &text, ConversionCommand &cmd)
{
    quint32 value = 0;
    const bool parsed = parseNumber(text, &value);
    switch (position) {
    case 2:
        if (!parsed)
            return numberError(QStringLiteral("sample rate"), text);
        if (value == 0 || value > kMaxTargetRate)
            return QStringLiteral("The sample rate %1 Hz is out of range: it must be 1 to %2 Hz.")
                .arg(value).arg(kMaxTargetRate);
        cmd.params.sampleRate = value;
        return {};
    case 3:
        if (!parsed)
            return numberError(QStringLiteral("channel count"), text);
        if (value == 0 || value > kMaxTargetChannels)
            return QStringLiteral("The channel count %1 is out of range: it must be 1 to %2.")
                .arg(value).arg(kMaxTargetChannels);
        cmd.params.channels = quint8(value);
        return {};
    case 4:
        if (!parsed)
            return numberError(QStringLiteral("bit depth"), text);
        if (std::find(kTargetBits.begin(), kTargetBits.end(), value) == kTargetBits.end())
            return QStringLiteral("The bit depth %1 is not supported: it must be 8, 16, 24 or 32.")
                .arg(value);
        cmd.params.bitsPerSample = quint8(value);
        return {};
    default:
        cmd.extraSeen = true;
        cmd.extraText = text;
        cmd.extraParsed = parsed;
        cmd.params.extraValue = value;
        if (!parsed)
            return numberError(QStringLiteral("fifth field"), text);
        return {};
    }
}

// The path as the file system sees it, links resolved. For a file that does not exist
// yet, its folder is resolved and the name appended.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QStringList splitCommand(const QString &command)
{
    return command.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

ConversionCommand parseCommandFields(const QStringList &fields)
{
    ConversionCommand cmd;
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
        const int position = i + 1;
        const QString &field = fields.at(i);
        if (position <= 5) {
            const QString error = readNumber(position, field, cmd);
            if (!error.isEmpty()) {
                cmd.error = error;
                return cmd;
            }
        } else if (position == 6) {
            cmd.outputFolder = field;
        } else if (position == 7) {
            cmd.suffix = field;
        } else {
            BatchFile file;
            file.inputPath = field;
            file.outputPath = outputPathFor(cmd.outputFolder, cmd.suffix, field);
            cmd.files.append(file);
        }
    }
    cmd.ok = true;
    return cmd;
}

QString outputPathFor(const QString &folder, const QString &suffix, const QString &inputPath)
{
    const int slash = inputPath.lastIndexOf(QLatin1Char('/'));
    const QString name = inputPath.mid(slash + 1);
    QString directory;
    if (folder.isEmpty())
        directory = inputPath.left(slash + 1);
    else
        directory = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return directory + base + suffix + QStringLiteral(".wav");
}

QString unsafeInputReason(const QString &inputPath)
{
    if (inputPath.isEmpty())
        return QStringLiteral("No file name was given.");
    if (inputPath.startsWith(QLatin1Char('|')))
        return QStringLiteral("The name is a shell command, not a file; it is not run.");
    if (inputPath.contains(QStringLiteral("://")))
        return QStringLiteral("The name is a web address, not a local file; it is not fetched.");
    struct stat st;
    const QByteArray local = QFile::encodeName(inputPath);
    if (::stat(local.constData(), &st) != 0)
        return QStringLiteral("Cannot open the input: the file does not exist.");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("Cannot open the input: it is a folder, not a file.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Cannot open the input: it is not a regular file.");
    return {};
}

void refuseUnsafeFiles(QVector<BatchFile> &files)
{
    QSet<QString> inputs;
    for (const BatchFile &file : files) {
        if (unsafeInputReason(file.inputPath).isEmpty())
            inputs.insert(resolvedPath(file.inputPath));
    }
    QSet<QString> outputs;
    for (BatchFile &file : files) {
        if (!file.refusal.isEmpty())
            continue;
        file.refusal = unsafeInputReason(file.inputPath);
        if (!file.refusal.isEmpty())
            continue;
        const QString input = resolvedPath(file.inputPath);
        const QString output = resolvedPath(file.outputPath);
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
            outputs.insert(output);
        }
    }
}
