#include "platform/process_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];

// The signal that asked first; 0 before.
volatile sig_atomic_t requestSignal = 0;
// The box's child from its fork until the box is down; 0 otherwise.
volatile sig_atomic_t boxChild = 0;

bool catching = false;
// Which of EndingSignals got the game's catcher (not those ignored at start).
bool caught[EndingSignalCount];
struct sigaction pipeAtStart;

// The forks while a box stands: each child tells its pid through a pipe,
// which the parent reads right after the fork, before the box's wait
// begins. Every fork counts, not only the first: SDL shows a box that
// failed (its child ended by a request) again on another way, zenity.
struct ChildWatch {
    bool armed;
    bool forkHandlersSet;
    int pipe[2];
    pid_t parent;
};

ChildWatch watch{false, false, {-1, -1}, 0};

void onEndingSignal(int signal)
{
    const int interrupted = errno;  // of whatever the signal came into
    if (!requestSignal) requestSignal = signal;
    const pid_t child = boxChild;
    // SDL's wait for its box goes on through any signal; only the child's
    // end ends it.
    if (child > 0) kill(child, SIGKILL);
    errno = interrupted;
}

void closeWatchPipe()
{
    for (int& end : watch.pipe) {
        if (end >= 0) close(end);
        end = -1;
    }
}

// In the child, before fork returns there.
void childAfterFork()
{
    if (!watch.armed) return;
    watch.armed = false;
    // The child ends with the thread that forked it, the game's main one,
    // however the game ends; and if that came already, now.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != watch.parent) _exit(1);
    // The child's own signals are the default ones: Ctrl-C at the terminal
    // reaches it too, and must end it rather than ask it politely.
    for (int i = 0; i < EndingSignalCount; ++i)
        if (caught[i]) signal(EndingSignals[i], SIG_DFL);
    sigaction(SIGPIPE, &pipeAtStart, nullptr);
    const pid_t self = getpid();
    ssize_t written;
    do {
        written = write(watch.pipe[1], &self, sizeof self);
    } while (written < 0 && errno == EINTR);
    closeWatchPipe();
}

bool openWatchPipe()
{
    if (pipe2(watch.pipe, O_CLOEXEC) == 0) return true;
    watch.pipe[0] = watch.pipe[1] = -1;
    return false;
}

// In the parent, right after the fork.
void parentAfterFork()
{
    if (!watch.armed) return;
    close(watch.pipe[1]);
    watch.pipe[1] = -1;
    // The child writes first thing; a child gone before that closes its end
    // (the pipe does not outlive an exec either), so this never waits long.
    pid_t child = 0;
    ssize_t got;
    do {
        got = read(watch.pipe[0], &child, sizeof child);
    } while (got < 0 && errno == EINTR);
    closeWatchPipe();
    // Without a pipe the next fork goes unwatched.
    watch.armed = openWatchPipe();
    if (got != static_cast<ssize_t>(sizeof child) || child <= 0) return;
    boxChild = child;
    // A request that came before the child was known.
    if (requestSignal) kill(child, SIGKILL);
}

}  // namespace

void catchEndRequests()
{
    if (catching) return;
    catching = true;
    for (int i = 0; i < EndingSignalCount; ++i) {
        struct sigaction atStart {};
        sigaction(EndingSignals[i], nullptr, &atStart);
        if (atStart.sa_handler == SIG_IGN) continue;
        struct sigaction catcher {};
        catcher.sa_handler = onEndingSignal;
        sigemptyset(&catcher.sa_mask);
        // Whatever the signal interrupts goes on: the request is acted on
        // where the game looks for it.
        catcher.sa_flags = SA_RESTART;
        caught[i] = sigaction(EndingSignals[i], &catcher, nullptr) == 0;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipeAtStart);
}

const char* endRequest()
{
    switch (requestSignal) {
    case 0: return nullptr;
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void watchBoxChild()
{
    if (!watch.forkHandlersSet) {
        if (pthread_atfork(nullptr, parentAfterFork, childAfterFork) != 0) return;
        watch.forkHandlersSet = true;
    }
    closeWatchPipe();
    watch.parent = getpid();
    // Without a pipe the box is still shown, only not watched.
    watch.armed = openWatchPipe();
}

void unwatchBoxChild()
{
    watch.armed = false;
    boxChild = 0;
    closeWatchPipe();
}
