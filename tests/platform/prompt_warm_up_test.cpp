// The warm-up the SDL layer runs while the screen-mode prompt stands open:
// it starts at the first fork after arming (SDL's box process), once a run
// and never without a fork; and where the OpenGL driver cannot be loaded
// the rest of its work still runs and it still finishes (the fault tests
// run the game with an OpenGL library that has no GLX in it, on a display).
// Each case runs in a child of its own: a run has at most one warm-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/prompt_warm_up.h"

namespace {

int workRuns = 0;

void countRun() { ++workRuns; }

// A child that ends at once, standing in for the box's process.
void forkChild()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
}

// Exit status 0 when the work ran exactly `expected` times.
[[noreturn]] void exitWithRuns(int expected)
{
    std::exit(workRuns == expected ? 0 : 10 + workRuns);
}

TEST(PromptWarmUp, StartsAtTheForkAfterArmingAndOnlyOnce)
{
    EXPECT_EXIT(
        {
            armPromptWarmUp(false, countRun);
            forkChild();
            finishPromptWarmUp();
            disarmPromptWarmUp();
            // Later boxes and their processes start nothing more.
            armPromptWarmUp(false, countRun);
            forkChild();
            finishPromptWarmUp();
            releasePromptWarmUp();
            exitWithRuns(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PromptWarmUp, ABoxShownWithoutAForkStartsNothing)
{
    EXPECT_EXIT(
        {
            armPromptWarmUp(false, countRun);
            disarmPromptWarmUp();
            forkChild();  // some later process of the game's
            finishPromptWarmUp();
            releasePromptWarmUp();
            exitWithRuns(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PromptWarmUp, WithoutTheOpenGlDriverTheRestStillRuns)
{
    struct Case {
        const char* name;
        const char* display;    // null: unset
        const char* glLibrary;  // null: the default
    };
    for (Case c : {Case{"no display named", nullptr, nullptr}, Case{"a display that is not there", ":64999", nullptr},
                   Case{"no such OpenGL library", ":64999", "libvantar-no-such-gl.so.1"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                if (c.display) setenv("DISPLAY", c.display, 1);
                else unsetenv("DISPLAY");
                if (c.glLibrary) setenv("SDL_OPENGL_LIBRARY", c.glLibrary, 1);
                else unsetenv("SDL_OPENGL_LIBRARY");
                armPromptWarmUp(true, countRun);
                forkChild();
                finishPromptWarmUp();
                releasePromptWarmUp();
                exitWithRuns(1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
