/*
 * Collects the inputs of a run. The constructor expands command-line folders into their audio
 * files, leaving out the outputs of an earlier run. open() attaches the list file or standard
 * input and, for a regular file, counts its paths in advance. next() hands out the named paths
 * first, then reads list lines only as they are asked for. pathFromLine gives both the counting
 * and the reading the same rule for what counts as a path.
 */
#include "app/cli/inputsource.h"

#include "audio/soxruntime.h"
#include "core/audiofiles.h"
#include "core/conversioncommand.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace {

// Counts only lines that give a path, by the same rule next() uses, so the total matches what is
// later handed out. Returns -1 when the file cannot be opened.
qint64 countLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 count = 0;
    while (!f.atEnd()) {
        if (!pathFromLine(f.readLine()).isEmpty())
            ++count;
    }
    return count;
}

} // namespace

InputSource::InputSource(const QStringList &arguments, const QString &listFile,
                         const QString &outputFolder, const QString &suffix)
    : listFile(listFile)
{
    for (const QString &arg : arguments) {
        if (QFileInfo(arg).isDir()) {
            QString folder = arg;
            // Trailing slashes are dropped, but a lone "/" is kept: "music//" becomes "music".
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            named += withoutOwnOutputs(listAudioFiles(folder, soxReadableExtensions()),
                                       outputFolder, suffix);
        } else {
            // Anything else is a file; one that does not exist is reported failed.
            named.append(arg);
        }
    }
    // Holds the named inputs only; open() adds the list's lines when their count can be known.
    totalCount = named.size();
}

bool InputSource::open(QString *error)
{
    if (listFile.isNull())
        return true;
    list = std::make_unique<QFile>();
    bool ok;
    if (listFile == QLatin1String("-"))
        ok = list->open(stdin, QIODevice::ReadOnly);
    else
        ok = (list->setFileName(listFile), list->open(QIODevice::ReadOnly));
    if (!ok) {
        *error = QStringLiteral("Cannot read the list %1: %2").arg(listFile, list->errorString());
        return false;
    }
    // Standard input and pipes cannot be read twice, so their total stays unknown (-1).
    if (list->isSequential() || listFile == QLatin1String("-")) {
        totalCount = -1;
    } else {
        // A regular list file is read once here to count its paths and again as next() hands them
        // out.
        const qint64 lines = countLines(listFile);
        totalCount = lines < 0 ? -1 : totalCount + lines;
    }
    return true;
}

QStringList InputSource::next(int max)
{
    QStringList batch;
    while (batch.size() < max && !named.isEmpty())
        batch.append(named.takeFirst());
    while (batch.size() < max && list) {
        const QByteArray line = list->readLine();
        // Blank lines come back as "\n" and are skipped by the empty-path test below. Only an
        // empty read at the end closes the list, and later calls then skip reading altogether.
        if (line.isEmpty() && list->atEnd()) {
            list.reset();
            break;
        }
        const QString path = pathFromLine(line);
        if (!path.isEmpty())
            batch.append(path);
    }
    return batch;
}

// A file is dropped when its absolute path is the output path of another file of the same listing.
// A file whose output is itself is kept, and its own path is never added to the set, so it is
// never dropped.
QStringList withoutOwnOutputs(const QStringList &files, const QString &outputFolder,
                              const QString &suffix)
{
    const auto outputOf = [&](const QString &file) {
        return QFileInfo(outputPathFor(outputFolder, suffix, file)).absoluteFilePath();
    };
    QSet<QString> outputs;   // outputs of the files, other than the files themselves
    for (const QString &file : files) {
        const QString output = outputOf(file);
        if (output != QFileInfo(file).absoluteFilePath())
            outputs.insert(output);
    }
    QStringList kept;
    for (const QString &file : files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        // A file that is its own output is kept: the controller refuses it, and the file
        // whose output it would be, with a reason; it is never written over.
        if (outputOf(file) == path || !outputs.contains(path))
            kept.append(file);
    }
    return kept;
}

// Strips one "\n" and then one "\r", so CRLF lists work too. decodeName turns the bytes into a
// path by the local file name encoding.
QString pathFromLine(const QByteArray &line)
{
    QByteArray bytes = line;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QFile::decodeName(bytes);
}
