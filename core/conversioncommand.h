#pragma once

#include "audio/convertparams.h"
#include "audio/inputpath.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One file of a batch: what to convert to where, or why it will not be converted.
struct BatchFile
{
    QString inputPath;
    QString outputPath;
    QString refusal;   // non-empty: the file is reported failed with this reason, not converted
};

// A conversion command, parsed. Both forms (one comma-separated string, or the fields
// already split) come here through parseCommandFields.
struct ConversionCommand
{
    bool ok = false;
    QString error;          // why the command is refused, for the user, when !ok
    ConvertParams params;   // numbers of the batch; paths are per file
    QString outputFolder;   // as given; empty means beside each input
    QString suffix;
    QVector<BatchFile> files;
    // The "str" debug line's parts: the text of field 5 (its value is params.extraValue).
    bool extraSeen = false;   // field 5 was reached
    QString extraText;
};

// Splits the string form at every comma, keeping empty fields.
QStringList splitCommand(const QString &command);

// Parses the fields: command word, rate, channels, bits, extra value, output folder,
// suffix, then one input path per field. Refuses values that would give a wrong file.
// Works on names only: no file is read here.
ConversionCommand parseCommandFields(const QStringList &fields);

// The output path of one input: the folder (with a "/" put in when missing; empty means
// the input's own folder), the input's file name with its last extension replaced by
// suffix + ".wav".
QString outputPathFor(const QString &folder, const QString &suffix, const QString &inputPath);

// The name suffix offered when the user has chosen none.
QString defaultSuffix();

// Why a name suffix cannot be used (it would move the output into another folder), or an
// empty string when it can.
QString suffixError(const QString &suffix);

// Checks the files against the file system: an output that would be its own input or
// another input (through links too) or that an earlier file of the batch already writes
// gets a refusal. Inputs that are not safe local files get one too.
void refuseUnsafeFiles(QVector<BatchFile> &files);
