/*
 * Decides whether an input path may go to the decoder, and turns it into the one form that does.
 * unsafeInputReason stats the name and refuses anything but an existing regular file; for a
 * missing name it says so, and notes a leading "|" or a "://" in it. resolveInputPath runs that
 * check first, then refuses an empty file and any canonical path that changes in an 8-bit encode
 * and decode.
 */
#include "audio/inputpath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString unsafeInputReason(const QString &inputPath)
{
    if (inputPath.isEmpty())
        return QStringLiteral("No file name was given.");
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes, a link to a folder is
    // refused as a folder, and a dangling link reads as missing.
    if (::stat(QFile::encodeName(inputPath).constData(), &st) != 0) {
        if (inputPath.startsWith(QLatin1Char('|')))
            return QStringLiteral("Cannot open the input: the file does not exist; the name looks "
                                  "like a shell command, which is never run.");
        if (inputPath.contains(QStringLiteral("://")))
            return QStringLiteral("Cannot open the input: the file does not exist; the name is a "
                                  "web address, which is never fetched.");
        return QStringLiteral("Cannot open the input: the file does not exist.");
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("Cannot open the input: it is a folder, not a regular file.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Cannot open the input: it is not a regular file.");
    return {};
}

bool resolveInputPath(const QString &path, QString *resolved, QString *error)
{
    *error = unsafeInputReason(path);
    if (!error->isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.size() == 0) {
        *error = QStringLiteral("Cannot open the input: the file is empty.");
        return false;
    }
    const QString canonical = info.canonicalFilePath();
    // Paths reach libsox as 8-bit file names; a name that does not survive the round trip
    // would open some other file or none.
    if (canonical.isEmpty() || QFile::decodeName(QFile::encodeName(canonical)) != canonical) {
        *error = QStringLiteral("Cannot open the input: its path cannot be passed to the decoder.");
        return false;
    }
    *resolved = canonical;
    return true;
}
