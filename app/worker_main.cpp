// The worker process: converts the files that the main program sends it, one at a time,
// so that a decoder that crashes or hangs on a damaged file takes only this process down.

#include "audio/resampling.h"
#include "worker/workerservice.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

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

} // namespace

int main()
{
    limitMemory();
    // Ctrl+C in a terminal reaches the whole process group. The program that started this
    // worker decides what a Ctrl+C means (cancel, clean up, report each file) and stops the
    // worker itself; dying here first would turn cancelled files into failed ones.
    std::signal(SIGINT, SIG_IGN);
    Resampling converter;
    return runWorkerService(STDIN_FILENO, STDOUT_FILENO, converter);
}
