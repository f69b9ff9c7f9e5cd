#include "audio/tempfile.h"

#include <QDir>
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
            // Held until the file is closed, by this process or by its death.
            ::flock(file->handle(), LOCK_EX | LOCK_NB);
            return true;
        }
        if (!exists)
            break;
    }
    *error = QStringLiteral("cannot create a temporary file in %1: %2")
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

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("cannot write the output %1: %2").arg(to, errnoText(errno));
        return false;
    }
    return true;
}
