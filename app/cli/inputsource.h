#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// The input files of a run, handed out a few at a time: first those named on the command
// line (folders searched recursively), then the lines of the list file, read as they are
// needed so that a list of millions of paths is never held at once.
class InputSource
{
public:
    // folder and suffix are the run's output naming, used to leave out of a searched
    // folder the outputs that an earlier run wrote beside their inputs.
    InputSource(const QStringList &arguments, const QString &listFile,
                const QString &outputFolder, const QString &suffix);

    // Opens the list file, if any; false (with a reason) when it cannot be read.
    bool open(QString *error);
    // Up to max further paths; empty when all have been handed out.
    QStringList next(int max);
    // How many paths there are in all, or -1 when that is not known in advance (a list
    // read from standard input or a pipe).
    qint64 total() const { return totalCount; }

private:
    QStringList named;   // expanded command-line inputs not yet handed out
    QString listFile;
    std::unique_ptr<QFile> list;
    qint64 totalCount = 0;
};

// The audio files found below a folder, without those that are the outputs of other files
// of the same listing under this folder and suffix (the results of an earlier run beside
// their inputs), so that running the same command again does not convert them too. A file
// that would be its own output (an empty suffix) is kept, so that it is never written over.
QStringList withoutOwnOutputs(const QStringList &files, const QString &outputFolder,
                              const QString &suffix);

// One line of a path list, without its line end; an empty result means "no path here".
QString pathFromLine(const QByteArray &line);
