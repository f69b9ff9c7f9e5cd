#pragma once

#include "audio/convertparams.h"

#include <QString>
#include <QStringList>

// What the command line of vesk-tarnel-convert asks for.
struct CliOptions
{
    ConvertParams target;     // rate, channels and bits of every output
    QString presetKey;        // the preset chosen, when one was
    QString outputFolder;     // empty: beside each input
    QString suffix;
    int jobs = 0;             // files converted at once; 0: one per core
    bool overwrite = false;   // replace existing outputs instead of skipping complete ones
    bool json = false;
    QString listFile;         // --from-file: one path per line; "-" is standard input
    QStringList inputs;       // files and folders named on the command line
};

struct CliParse
{
    enum Action { Run, Help, Version, UsageError };
    Action action = UsageError;
    QString error;   // for UsageError: what is wrong, for the user
    CliOptions options;
};

// Parses the arguments after the program name. No file is touched here.
CliParse parseCliArguments(const QStringList &arguments);

// The text printed by --help.
QString cliHelpText();
