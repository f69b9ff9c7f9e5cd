#include "worker/decoderexit.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace {

constexpr int kSoxOutOfMemoryStatus = 2;   // the worker itself exits with 0 or 1

} // namespace

QString decoderEndReason(int status)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGKILL)
            return QStringLiteral("The file could not be decoded: the decoder was killed, "
                                  "probably for using too much memory.");
        return QStringLiteral("The file could not be decoded: the decoder crashed (%1).")
            .arg(QString::fromLocal8Bit(strsignal(sig)));
    }
    // libsox ends the process with this status when an allocation fails: a damaged header
    // that declares an absurd size has met the worker's memory limit.
    if (WEXITSTATUS(status) == kSoxOutOfMemoryStatus)
        return QStringLiteral("The file could not be decoded: the decoder ran out of memory "
                              "(the file's header probably declares an absurd size).");
    return QStringLiteral("The file could not be decoded: the decoder stopped unexpectedly "
                          "(exit status %1).").arg(WEXITSTATUS(status));
}
