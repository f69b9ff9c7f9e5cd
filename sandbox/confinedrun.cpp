/*
 * Runs one step in a forked child that confines itself and sends its answer back over a pipe that
 * is also its standard output. The child marks its last line with a control byte, either for the
 * reply or for a confinement error. Any other line goes to onLine as it arrives. The parent polls
 * the pipe, plus the watch descriptor when one is given, then reaps the child and keeps the reply
 * only after a zero exit.
 */
#include "sandbox/confinedrun.h"

#include "worker/fdio.h"
#include "worker/linebuffer.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Marks the line that carries the step's answer, or the reason it could not run.
constexpr char kReplyMark = '\x01';
constexpr char kErrorMark = '\x02';

// Ends in _exit on every path, so it never returns into the parent's code.
[[noreturn]] void runChild(const FileRules &rules, const std::function<QByteArray()> &step,
                           pid_t parent, int out)
{
    // Dies with the process that forked it; if that is already gone, stop here.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Checking after setting the death signal covers a parent that died before prctl ran, whose
    // death would then never be signalled.
    if (::getppid() != parent)
        ::_exit(1);
    // Standard input becomes /dev/null, so the step cannot read the parent's input.
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::close(nothing);
    }
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
    QString error;
    if (!confineProcess(rules, &error)) {
        // Newlines become spaces so the message stays one marked line.
        writeAll(STDOUT_FILENO, kErrorMark + error.toUtf8().replace('\n', ' ') + '\n');
        ::_exit(1);
    }
    const QByteArray reply = step();
    writeAll(STDOUT_FILENO, kReplyMark + reply + '\n');
    // Straight out: nothing of the parent's (atexit handlers, buffered streams) runs twice.
    ::_exit(0);
}

} // namespace

ConfinedOutcome runConfined(const FileRules &rules, const std::function<QByteArray()> &step,
                            const std::function<void(const QByteArray &)> &onLine, int watchFd)
{
    ConfinedOutcome outcome;
    // Called here so the filter is compiled in this process and the child inherits it.
    prepareConfinement();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.error = QStringLiteral("cannot start the decoder: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return outcome;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.error = QStringLiteral("cannot start the decoder: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return outcome;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        runChild(rules, step, parent, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    LineBuffer lines;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{pipeFds[0], POLLIN, 0}, {watchFd, 0, 0}};
        // Blocks with no timeout; the watch descriptor asks for no events because POLLHUP and
        // POLLERR are reported anyway.
        const int ready = ::poll(fds, watchFd >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (watchFd >= 0 && (fds[1].revents & (POLLHUP | POLLERR))) {
            ::kill(child, SIGKILL);
            outcome.hungUp = true;
            break;
        }
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file comes once the child exits, because the parent closed its own write end
        // right after fork.
        if (n <= 0)
            break;
        lines.append(buffer, n);
        QByteArray line;
        while (lines.takeLine(&line)) {
            if (line.startsWith(kReplyMark)) {
                outcome.reply = line.mid(1);
                outcome.answered = true;
            } else if (line.startsWith(kErrorMark)) {
                outcome.error = QStringLiteral("the decoder could not be confined: %1")
                                    .arg(QString::fromUtf8(line.mid(1)));
            } else if (onLine) {
                onLine(line);
            }
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Retries on EINTR so the child is reaped, including after it was killed on hang-up.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.waitStatus = status;
    // An answer counts only from a child that then ended normally.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.answered = false;
    return outcome;
}
