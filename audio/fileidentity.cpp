/*
 * Reads a file's device and inode through stat, lstat or fstat into a FileIdentity, which stays
 * invalid when the call fails. fileKey turns an identity into a "device:inode" string, falling
 * back to the folder's identity plus the name, then to the absolute path.
 */
#include "audio/fileidentity.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.valid = true;
    return id;
}

QString keyOf(const FileIdentity &id)
{
    return QStringLiteral("%1:%2").arg(id.device).arg(id.inode);
}

} // namespace

FileIdentity identityOfDescriptor(int fd)
{
    struct stat st;
    // A negative descriptor never reaches fstat and gives an invalid identity.
    return fd >= 0 && ::fstat(fd, &st) == 0 ? identityOf(st) : FileIdentity();
}

FileIdentity identityOfPath(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? identityOf(st) : FileIdentity();
}

FileIdentity identityOfFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? identityOf(st) : FileIdentity();
}

QString fileKey(const QString &path)
{
    const FileIdentity file = identityOfFile(path);
    if (file.valid)
        return keyOf(file);
    const QFileInfo info(path);
    // For an output not written yet: a folder with device 2049 and inode 77 gives
    // "2049:77/out.flac".
    const FileIdentity folder = identityOfFile(info.absolutePath());
    if (folder.valid)
        return keyOf(folder) + QLatin1Char('/') + info.fileName();
    return QStringLiteral("path:") + info.absoluteFilePath();
}
