#include "platform/capture/reading_thread.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace capture {

void runBelowWindowThread() {
    // On Linux the nice value belongs to each thread, not to the process:
    // the window thread keeps its own.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const id_t thread = id_t(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    setpriority(PRIO_PROCESS, thread, now + ReadingNiceSteps);
}

} // namespace capture
