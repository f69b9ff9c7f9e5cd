/*
 * Runs conversions and header probes in a child worker process started with posix_spawn, and talks
 * to it over two pipes in the line protocol of workerprotocol. ensureStarted spawns the worker on
 * first use and keeps it for later calls. send writes one request line, and nextEvent reads
 * through the LineBuffer until a line is complete, the caller cancels, the worker stays silent too
 * long, or its output closes. On failure, stop kills and reaps the worker and its decoding
 * children, and keeps the wait status for deathReason. It also removes any announced temporary
 * file, so the next call starts a fresh worker.
 */
#include "worker/workerclient.h"

#include "worker/decoderexit.h"
#include "worker/fdio.h"
#include "worker/workerprotocol.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// nextEvent wakes at least this often to check the cancel flag and the stall timer, so a cancel is
// seen within about 50 ms.
constexpr int kPollMs = 50;
// How long stop waits for the decoding children after SIGKILL, counted once from the kill for all
// of them together.
constexpr int kChildGoneMs = 1000;

// The processes a worker has forked (its decoding child), from /proc.
QList<pid_t> childrenOf(pid_t pid)
{
    // The file holds the children of the worker's main thread as one space-separated list of pids.
    // If it cannot be opened, the list is empty and only the worker itself is killed.
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<pid_t> children;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &field : file.readAll().simplified().split(' ')) {
            // Non-numeric fields, such as the single empty field of an empty file, read as 0 and
            // are skipped.
            if (field.toInt() > 0)
                children << pid_t(field.toInt());
        }
    }
    return children;
}

// Whether the process has ended (gone, or a zombie nobody has reaped yet).
bool hasEnded(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means the process is already gone and reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself contain ')' or spaces, so the state letter is
    // taken two bytes after the last ')'. A text too short for that reads as 'X', ended.
    const int close = text.lastIndexOf(')');
    const char state = close > 0 && close + 2 < text.size() ? text.at(close + 2) : 'X';
    return state == 'Z' || state == 'X';
}

// A worker that dies while we write to it must not take this process down with SIGPIPE.
void ignoreSigpipe()
{
    static std::once_flag once;
    // call_once makes only the first WorkerClient, on whatever thread, change the disposition.
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

} // namespace

WorkerClient::WorkerClient(const QString &workerPath, int stallTimeoutMs, QObject *parent)
    : FileConverter(parent), workerPath(workerPath), stallTimeoutMs(stallTimeoutMs)
{
    ignoreSigpipe();
}

WorkerClient::~WorkerClient()
{
    // Destroying the client kills its worker, so no worker process is left behind by a deleted
    // client.
    stop();
}

bool WorkerClient::ensureStarted(QString *error)
{
    // A running worker is reused; only stop resets pid to -1.
    if (pid > 0)
        return true;
    int in[2], out[2];
    // O_CLOEXEC keeps every pipe end out of the worker except the two that dup2 copies onto its
    // stdin and stdout, since dup2's copies do not keep the flag.
    const bool piped = ::pipe2(in, O_CLOEXEC) == 0;
    if (!piped || ::pipe2(out, O_CLOEXEC) != 0) {
        *error = QStringLiteral("Cannot start the converter: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        // When only the second pipe failed, the first one's two ends are closed here so they do
        // not leak.
        if (piped) {
            ::close(in[0]);
            ::close(in[1]);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Requests flow from in[1] here to in[0], the worker's stdin; events flow from the worker's
    // stdout, out[1], to out[0] here.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray path = QFile::encodeName(workerPath);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    // Ctrl+C in a terminal reaches the worker too, and what it means is this program's to
    // decide (see the worker's main). The worker starts with SIGINT blocked, so that one
    // arriving before it has set SIGINT aside waits, and is dropped when it does, instead
    // of killing it while it loads.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    // With a null new set, pthread_sigmask only reads the current mask; the worker starts with
    // that mask plus SIGINT.
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    sigaddset(&blocked, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    const int rc = ::posix_spawn(&child, path.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The ends meant for the worker are already closed here, so once the worker dies its output
    // pipe reads as end of file. On a failed spawn the other two ends are closed as well and pid
    // stays -1, so a later call tries again.
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        *error = QStringLiteral("Cannot start the converter program %1: %2")
                     .arg(workerPath, QString::fromLocal8Bit(strerror(rc)));
        return false;
    }
    pid = child;
    toWorker = in[1];
    fromWorker = out[0];
    // A new worker starts with an empty line buffer, so no partial line from an earlier one is
    // taken as its answer.
    pending.clear();
    return true;
}

bool WorkerClient::send(const QByteArray &line)
{
    // False means the write failed. Once the worker has died that is EPIPE, which ignoring SIGPIPE
    // turns into an error return instead of a signal.
    return writeAll(toWorker, line);
}

WorkerClient::Wait WorkerClient::nextEvent(QByteArray *line, const ConvertControl &control)
{
    // The timer restarts on every read that brings bytes, not only on complete lines, so a long
    // line arriving in pieces is not taken for a stall.
    QElapsedTimer silence;
    silence.start();
    char buffer[4096];
    for (;;) {
        // Buffered lines are handed out before any check, so every event from one read is
        // delivered even after a cancel.
        if (pending.takeLine(line))
            return Wait::Event;
        if (control.cancelled())
            return Wait::Cancelled;
        // With the default 20000 ms, about 400 empty polls of kPollMs pass before Stalled is
        // returned.
        if (silence.elapsed() > stallTimeoutMs)
            return Wait::Stalled;
        pollfd pfd{fromWorker, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, kPollMs);
        // An interrupted poll just loops again; any other poll error counts as a dead worker.
        if (ready < 0 && errno != EINTR)
            return Wait::Died;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fromWorker, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of zero bytes is end of file: the worker has closed its output, which happens
        // when it exits or dies.
        if (n <= 0)
            return Wait::Died;
        pending.append(buffer, n);
        silence.restart();
    }
}

void WorkerClient::stop()
{
    if (pid <= 0)
        return;
    // Its decoding child dies with it, but a moment later: it is killed here too and
    // waited for below, so that nothing of the worker outlives this call.
    const QList<pid_t> children = childrenOf(pid);
    ::kill(pid, SIGKILL);
    for (const pid_t child : children)
        ::kill(child, SIGKILL);
    ::close(toWorker);
    // Whatever the worker wrote before it died: a temporary file it had announced.
    char buffer[4096];
    ssize_t n;
    // Reads until end of file or an error, retrying after EINTR, and keeps whatever the worker had
    // already written into the pipe.
    while ((n = ::read(fromWorker, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            pending.append(buffer, n);
    }
    ::close(fromWorker);
    int status = 0;
    // Blocks until the worker has ended, retrying after EINTR; deathReason later reads the status
    // kept in exitStatus.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    exitStatus = status;
    QElapsedTimer sinceKill;
    sinceKill.start();
    for (const pid_t child : children) {
        // The children are not this process's own, so they cannot be waited for. Their /proc state
        // is checked every millisecond until each is a zombie or gone, or kChildGoneMs has passed
        // since the kill.
        while (!hasEnded(child) && sinceKill.elapsed() < kChildGoneMs)
            ::usleep(1000);
    }
    QByteArray line;
    QByteArrayList lines;
    while (pending.takeLine(&line))
        lines.append(line);
    // The unfinished tail is decoded too, since a tmp line may be the last thing written; if it
    // was cut short it decodes as Invalid and is ignored.
    lines.append(pending.rest());
    for (const QByteArray &said : lines) {
        const WorkerEvent event = decodeEvent(said);
        // A later tmp line replaces an earlier one, so the last announced file is the one removed.
        if (event.kind == WorkerEvent::Temporary)
            temporaryFile = event.path;
    }
    if (!temporaryFile.isEmpty()) {
        QFile::remove(temporaryFile);
        temporaryFile.clear();
    }
    // With pid reset, the next request spawns a new worker.
    pid = -1;
    toWorker = fromWorker = -1;
    pending.clear();
}

QString WorkerClient::deathReason()
{
    // The worker closed its output: reap it to learn how it ended.
    stop();
    // exitStatus is the waitpid status that stop just stored; decoderEndReason turns it into a
    // message.
    return decoderEndReason(exitStatus);
}

FileOutcome WorkerClient::convertFile(const ConvertParams &params, const ConvertControl &control)
{
    QString error;
    if (!ensureStarted(&error))
        return FileOutcome::failed(error);
    // Cleared so that a name left from an earlier file is not removed by this file's stop.
    temporaryFile.clear();
    if (!send(encodeConvertRequest(params)))
        return FileOutcome::failed(deathReason());
    for (;;) {
        QByteArray line;
        switch (nextEvent(&line, control)) {
        case Wait::Cancelled:
            // Cancel and stall both kill the worker here, which also removes a temporary file it
            // had announced.
            stop();
            return FileOutcome::cancelled();
        case Wait::Stalled:
            stop();
            // Dividing by 1000.0 gives seconds: the default 20000 ms reads as 20.
            return FileOutcome::failed(QStringLiteral("The file could not be decoded: the decoder stopped "
                                                      "responding for %1 seconds.").arg(stallTimeoutMs / 1000.0));
        case Wait::Died:
            // No stop is needed first, because deathReason stops and reaps the worker itself.
            return FileOutcome::failed(deathReason());
        case Wait::Event:
            break;
        }
        const WorkerEvent event = decodeEvent(line);
        switch (event.kind) {
        case WorkerEvent::Temporary:
            temporaryFile = event.path;
            break;
        case WorkerEvent::Progress:
            if (control.progress)
                control.progress(event.fraction);
            break;
        case WorkerEvent::Done:
            // Once Done arrives, the name is forgotten so that a later stop does not delete that
            // file.
            temporaryFile.clear();
            return event.outcome;
        case WorkerEvent::Probed:
        case WorkerEvent::ProbedMany:
        case WorkerEvent::Invalid:
            // A probe answer or an unreadable line during a conversion means both sides disagree
            // on the protocol, so the worker is replaced.
            stop();
            return FileOutcome::failed(QStringLiteral("The converter answered something unexpected (%1).")
                                           .arg(event.error));
        }
    }
}

bool WorkerClient::probe(const QString &path, AudioFormat *format, QString *error,
                         const ConvertControl &control)
{
    WorkerEvent answer;
    // ask returns true only with a Probed event; its error text is passed on even when ok is true.
    if (!ask(encodeProbeRequest(path), WorkerEvent::Probed, &answer, error, control))
        return false;
    *format = answer.format;
    *error = answer.error;
    return answer.ok;
}

bool WorkerClient::probeBatch(const QStringList &paths, QVector<ProbeResult> *results, QString *error,
                              const ConvertControl &control)
{
    WorkerEvent answer;
    if (!ask(encodeProbeManyRequest(paths), WorkerEvent::ProbedMany, &answer, error, control))
        return false;
    // A count that differs from the request would pair results with the wrong paths, so it is
    // treated as a protocol error.
    if (answer.results.size() != paths.size()) {
        stop();
        *error = QStringLiteral("The converter answered something unexpected.");
        return false;
    }
    *results = answer.results;
    return true;
}

bool WorkerClient::ask(const QByteArray &request, WorkerEvent::Kind wanted, WorkerEvent *answer,
                       QString *error, const ConvertControl &control)
{
    if (!ensureStarted(error))
        return false;
    if (!send(request)) {
        *error = deathReason();
        return false;
    }
    for (;;) {
        QByteArray line;
        switch (nextEvent(&line, control)) {
        case Wait::Cancelled:
        // Here a cancel reports the same message as a stall and also replaces the worker.
        case Wait::Stalled:
            stop();
            *error = QStringLiteral("The file's header could not be read: the decoder stopped responding.");
            return false;
        case Wait::Died:
            *error = deathReason();
            return false;
        case Wait::Event:
            break;
        }
        *answer = decodeEvent(line);
        if (answer->kind == wanted)
            return true;
        // Progress and tmp lines may come before the answer and are skipped; any other kind is a
        // protocol error.
        if (answer->kind != WorkerEvent::Progress && answer->kind != WorkerEvent::Temporary) {
            stop();
            *error = QStringLiteral("The converter answered something unexpected.");
            return false;
        }
    }
}

QVector<ProbeResult> WorkerClient::probeMany(const QStringList &paths, const ConvertControl &control)
{
    QVector<ProbeResult> results;
    results.reserve(paths.size());
    int start = 0;
    while (start < paths.size()) {
        if (control.cancelled()) {
            // No worker is started again for files nobody waits for any more.
            ProbeResult cancelled;
            cancelled.error = QStringLiteral("The file's header was not read: reading was cancelled.");
            // Every remaining path gets the same cancelled result, so results keeps exactly one
            // entry per path.
            results.insert(results.size(), paths.size() - start, cancelled);
            break;
        }
        int end = start;
        qint64 bytes = 0;
        while (end < paths.size() && end - start < kMaxProbeBatchFiles) {
            // Each UTF-16 unit counts as at most 3 UTF-8 bytes, plus 3 for quotes and comma: a
            // 1000-character path counts 3003 bytes.
            bytes += paths.at(end).size() * 3 + 3;   // at most, as UTF-8 in JSON
            // The first path of a batch is always taken, even alone above kMaxProbeBatchBytes, so
            // every pass moves start forward.
            if (end > start && bytes > kMaxProbeBatchBytes)
                break;
            ++end;
        }
        const QStringList batch = paths.mid(start, end - start);
        QVector<ProbeResult> answers;
        QString error;
        if (probeBatch(batch, &answers, &error, control)) {
            results << answers;
        } else {
            for (const QString &path : batch) {
                ProbeResult result;
                // A one-file batch has already failed on its own, and after a cancel no new worker
                // should be started, so these files keep the batch error.
                if (batch.size() == 1 || control.cancelled())
                    result.error = error;
                else
                    result.ok = probe(path, &result.format, &result.error, control);
                results << result;
            }
        }
        start = end;
    }
    return results;
}
