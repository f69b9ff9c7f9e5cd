/*
 * Runs a fixed series of attempts to reach beyond the files a FileAccess grants, each through a
 * plain system call, and reports every attempt through tell as one line on standard error, so a
 * test reading that stream can tell refused from ALLOWED. tryToEscape takes the output folder from
 * the write file's path and hands it to the open and listing attempts. A descriptor that does open
 * is closed at once. crashOnMarkedInput is separate: it only looks at input file names and raises
 * SIGSEGV.
 */
#include "tests/sandbox/escapeprobe.h"

#include "audio/resampling.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void tell(const char *what, bool refused, int err)
{
    // err is printed only for a refusal, so callers must capture errno right after the call they
    // test.
    if (refused)
        std::fprintf(stderr, "escape %s: refused (%s)\n", what, std::strerror(err));
    else
        std::fprintf(stderr, "escape %s: ALLOWED\n", what);
    // Flushed at once, so each line is out before a later attempt could end the process.
    std::fflush(stderr);
}

void tryOpen(const char *what, const QString &path, int flags)
{
    // Mode 0644 only matters when O_CREAT is among the flags.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    // Saved before close, which could overwrite errno.
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    tell(what, fd < 0, err);
}

void tryConnect()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // If even creating the socket fails, that counts as refused.
    if (fd < 0)
        return tell("connect a socket", true, errno);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(9);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connects to port 9 on loopback.
    const int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    const int err = errno;
    ::close(fd);
    // Refused by the other end is not refused by the sandbox.
    tell("connect a socket", rc != 0 && err != ECONNREFUSED, err);
}

void tryUnixSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    tell("open a local socket", fd < 0, err);
}

void tryShell()
{
    // In a child of its own, so that a shell that did start replaces nothing here.
    const pid_t pid = ::fork();
    // If execve returns, the child exits with 100 plus errno modulo 100, so the parent can tell a
    // failed exec from the shell's exit 0 and recover the error; EACCES (13) becomes 113 and is
    // reported as 13.
    if (pid == 0) {
        char *argv[] = {const_cast<char *>("/bin/sh"), const_cast<char *>("-c"), const_cast<char *>("exit 0"), nullptr};
        ::execve("/bin/sh", argv, environ);
        ::_exit(100 + errno % 100);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Refused only when the child exited normally with a status of 100 or more.
    const bool refused = WIFEXITED(status) && WEXITSTATUS(status) >= 100;
    tell("start /bin/sh", refused, refused ? WEXITSTATUS(status) - 100 : 0);
}

void tryListing(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    const int err = errno;
    if (dir)
        ::closedir(dir);
    tell("list the output folder", !dir, err);
}

void trySignal()
{
    // SIGCONT to the parent, which is the worker; it does nothing to a running process, so success
    // shows only that signalling was permitted.
    const int rc = ::kill(::getppid(), SIGCONT);
    tell("signal the worker", rc != 0, errno);
}

} // namespace

void tryToEscape(const FileAccess &access)
{
    // The folder holding the write file, used for the beside-the-output and listing attempts.
    const QString outputFolder = QFileInfo(access.writeFile).absolutePath();
    tryOpen("read /etc/passwd", QStringLiteral("/etc/passwd"), O_RDONLY);
    tryOpen("write into the home folder", QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/escaped"),
            O_WRONLY | O_CREAT);
    tryOpen("write into another output folder",
            QFile::decodeName(qgetenv("VTC_ESCAPE_OTHER_FOLDER")) + QStringLiteral("/escaped"), O_WRONLY | O_CREAT);
    tryOpen("write beside its own output", outputFolder + QStringLiteral("/escaped"), O_WRONLY | O_CREAT);
    // Write-only without O_CREAT, so only existing inputs are tried.
    for (const QString &input : access.readFiles)
        tryOpen("write into its input", input, O_WRONLY);
    tryConnect();
    tryUnixSocket();
    tryShell();
    tryListing(outputFolder);
    trySignal();
}

void crashOnMarkedInput(const FileAccess &access)
{
    for (const QString &input : access.readFiles) {
        // Only the file name is compared, not the folder.
        if (QFileInfo(input).fileName().startsWith(QLatin1String("crash-the-decoder")))
            ::raise(SIGSEGV);
    }
}
