// What the desktop's signals do, each case in a process of its own (the
// catchers stay for the rest of a process): a request is remembered and
// named, a signal ignored at start stays ignored, and a box's child, every
// one of them, is ended by a request.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/process_signals.h"

namespace {

// Ends the process with 0 when `holds`, else with `code`, so that a case
// run by EXPECT_EXIT says which check failed.
void check(bool holds, int code)
{
    if (!holds) std::_Exit(code);
}

bool named(const char* request, const char* name) { return request && std::strcmp(request, name) == 0; }

TEST(ProcessSignalsTest, ARequestIsNamedAndASignalIgnoredAtStartStaysIgnored)
{
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);  // as nohup starts a program
            catchEndRequests();
            check(endRequest() == nullptr, 2);
            raise(SIGHUP);
            check(endRequest() == nullptr, 3);
            raise(SIGINT);
            check(named(endRequest(), "SIGINT"), 4);
            raise(SIGTERM);  // the first request is the one named
            check(named(endRequest(), "SIGINT"), 5);
            struct sigaction pipe {};
            sigaction(SIGPIPE, nullptr, &pipe);
            check(pipe.sa_handler == SIG_IGN, 6);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A child that waits to be ended, as a box's stands open for its answer;
// one that is not ends itself after a while (the test's death-test pipe
// would keep it waiting too).
pid_t forkWaitingChild()
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        for (;;) pause();
    }
    return child;
}

bool endedByKill(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(ProcessSignalsTest, ARequestEndsEveryChildOfAWatchedBox)
{
    EXPECT_EXIT(
        {
            alarm(10);  // a child left waiting fails the case, not ctest's timeout
            catchEndRequests();
            watchBoxChild();
            const pid_t first = forkWaitingChild();
            check(first > 0, 2);
            raise(SIGTERM);
            check(endedByKill(first), 3);
            // The box shown again another way (SDL's zenity after its own
            // box failed): that child is ended as soon as it is known.
            const pid_t second = forkWaitingChild();
            check(second > 0, 4);
            check(endedByKill(second), 5);
            unwatchBoxChild();
            // Once the box is down, a fork is no box's child.
            const pid_t other = fork();
            if (other == 0) std::_Exit(7);
            int status = 0;
            check(waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 7, 6);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
