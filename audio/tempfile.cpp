#include "audio/tempfile.h"

#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// File names are at most 255 bytes; leave room for the dot, the random part and ".part".
constexpr int kMaxNameStemBytes = 200;

} // namespace

bool createExclusiveFile(const QString &path, QFile *file, bool *exists, QString *error)
{
    // NewOnly is O_CREAT | O_EXCL: it fails on anything already at that name, a link too.
    file->setFileName(path);
    if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return true;
    *error = file->errorString();
    const QFileInfo there(path);
    *exists = there.exists() || there.isSymLink();
    return false;
}

void skipFlushOnClose(int fd)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int again = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (again >= 0)
        ::close(again);
}

QString temporaryNameBeside(const QString &outputPath)
{
    const QFileInfo out(outputPath);
    QString stem = out.fileName();
    while (QFile::encodeName(stem).size() > kMaxNameStemBytes)
        stem.chop(1);
    const quint64 random = QRandomGenerator::system()->generate64();
    return out.absolutePath() + QLatin1String("/.") + stem + QLatin1Char('.')
        + QString::number(random, 36) + QLatin1String(".part");
}

bool createTemporaryBeside(const QString &outputPath, QFile *file, QString *error,
                           const std::function<void(const QString &)> &announce)
{
    // A name that is taken is someone else's file (or a trap): never touch it, draw again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool exists = false;
        const QString name = temporaryNameBeside(outputPath);
        if (announce)
            announce(name);
        if (createExclusiveFile(name, file, &exists, error)) {
            // Held until the file is closed, by this process or by its death. Between the
            // creation and the lock, another process clearing abandoned files may have
            // taken the unlocked new file for one and removed it: then the lock is refused
            // or the name no longer leads to this file, and another name is drawn.
            if (::flock(file->handle(), LOCK_EX | LOCK_NB) == 0
                && identityOfPath(name) == identityOfDescriptor(file->handle()))
                return true;
            file->close();
            *error = QStringLiteral("the new file was taken away at once");
            continue;
        }
        if (!exists)
            break;
    }
    *error = QStringLiteral("Cannot create a temporary file in %1: %2.")
                 .arg(QFileInfo(outputPath).absolutePath(), *error);
    return false;
}

int removeAbandonedTemporaries(const QString &folder, const QString &nameEnding)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[0-9a-z]+\\.part$"));
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral(".*.part")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch() || !match.captured(1).endsWith(nameEnding))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A writer that is alive holds the lock; only a file nobody holds is abandoned.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0
            && identityOfPath(dir.filePath(name)) == identityOfDescriptor(fd)
            && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void discardTemporary(QFile *file)
{
    // Emptied first: its space comes back at once even while something else still holds
    // the file (a confined child's rules keep it alive a moment after the child ends).
    if (file->isOpen())
        file->resize(0);
    file->close();
    QFile::remove(file->fileName());
}

void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int rc = fd < 0 ? -1 : 0;
    int err = errno;
    if (fd >= 0) {
        while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {
        }
        err = errno;
        ::close(fd);
    }
    // The file itself is complete and on the disk; only its new name may not survive a crash.
    if (rc != 0)
        qDebug().noquote() << "cannot sync the folder" << folder << ":" << errnoText(err);
}

bool moveIntoPlace(QFile *file, const QString &to, QString *error)
{
    const QByteArray from = QFile::encodeName(file->fileName());
    const QByteArray target = QFile::encodeName(to);
    // A new name: nothing of the user's is at stake, so the file goes there as it is.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        file->close();
        return true;
    }
    // Not EEXIST: a file system that cannot refuse to replace goes the safe way below.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
        *error = QStringLiteral("cannot write the output %1: %2").arg(to, errnoText(errno));
        return false;
    }
    // An older file is replaced only by one that is on the disk, and the new name is made
    // to stay: a crash at any moment leaves the old file or the complete new one.
    int rc;
    while ((rc = ::fdatasync(file->handle())) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        *error = QStringLiteral("cannot write the output: %1").arg(errnoText(errno));
        return false;
    }
    file->close();
    if (!renameOver(file->fileName(), to, error))
        return false;
    syncFolderOf(to);
    return true;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("Cannot write the output %1: %2.").arg(to, errnoText(errno));
        return false;
    }
    return true;
}
