// The worker process: converts the files that the main program sends it, one at a time,
// so that a decoder that crashes or hangs on a damaged file takes only this process down.
// Each file's input is read in a child process of its own that can open nothing but that
// input and the file's temporary output; headers are probed in batches, one child reading
// (only) the files of its batch.

#include "audio/ffmpeginput.h"
#include "audio/resampling.h"
#include "audio/soxruntime.h"
#include "sandbox/confinedrun.h"
#include "worker/decoderexit.h"
#include "worker/fdio.h"
#include "worker/workerprotocol.h"
#include "worker/workerservice.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#ifdef VTC_ESCAPE_PROBE
#include "tests/sandbox/escapeprobe.h"
#endif

namespace {

// A damaged header can make a decoder allocate without bound; past this, allocations fail
// and the worker dies instead of the machine swapping. Sanitizers reserve far more address
// space than this, so their builds go without the limit.
void limitMemory()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return;
#endif
#endif
    const rlim_t limit = rlim_t(2) << 30;
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
}

// The confined child's standard output: only progress reaches the main program from it;
// whether the file converted is this process's to say.
void passProgressOn(const QByteArray &line)
{
    if (decodeEvent(line).kind == WorkerEvent::Progress)
        writeAll(STDOUT_FILENO, line + '\n');
}

bool runConfinedStep(const FileAccess &access, const std::function<QByteArray()> &step,
                     QByteArray *reply, QString *failure)
{
    FileRules rules;
    rules.readFiles << access.readFiles;
    if (!access.writeFile.isEmpty())
        rules.writeFiles << access.writeFile;
#ifdef VTC_ESCAPE_PROBE
    const auto probed = [&] {
        tryToEscape(access);
        crashOnMarkedInput(access);
        return step();
    };
    const ConfinedOutcome outcome = runConfined(rules, probed, passProgressOn, STDIN_FILENO);
#else
    const ConfinedOutcome outcome = runConfined(rules, step, passProgressOn, STDIN_FILENO);
#endif
    if (outcome.answered) {
        *reply = outcome.reply;
        return true;
    }
    if (outcome.hungUp)
        *failure = QStringLiteral("the program that asked for this conversion has ended");
    else
        *failure = outcome.error.isEmpty() ? decoderEndReason(outcome.waitStatus) : outcome.error;
    return false;
}

} // namespace

int main()
{
    limitMemory();
    // The decoding children may read only their own input: libsox's format plug-ins and
    // FFmpeg's libraries are loaded here, in this process, the first time a child finds
    // that a file needs them.
    loadSoxPluginsOnlyWhenAsked();
    loadFfmpegOnlyWhenPreloaded();
    // Ctrl+C in a terminal reaches the whole process group. The program that started this
    // worker decides what a Ctrl+C means (cancel, clean up, report each file) and stops the
    // worker itself; dying here first would turn cancelled files into failed ones.
    // The program starts this process with SIGINT blocked until it is ignored here.
    std::signal(SIGINT, SIG_IGN);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    Resampling converter;
    converter.setStepRunner(runConfinedStep);
    return runWorkerService(STDIN_FILENO, STDOUT_FILENO, converter);
}
