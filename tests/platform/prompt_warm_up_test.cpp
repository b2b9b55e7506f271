// The warm-up the SDL layer runs while the screen-mode prompt stands open:
// it starts at the first fork after arming (SDL's box process), once a run
// and never without a fork; and where the OpenGL driver cannot be loaded
// the rest of its work still runs and it still finishes (the fault tests
// run the game with an OpenGL library that has no GLX in it, on a display).
// A server that goes away while the driver is being loaded ends the run as
// any lost display does, though the driver faults on the dead connection.
// On a display the first frames are drawn after the work, with a context
// like the game window's current. Each case runs in a child of its own: a
// run has at most one warm-up.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/display_loss.h"
#include "platform/prompt_warm_up.h"
#include "tests/private_xvfb.h"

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
[[noreturn]] void exitWithRuns(int expected) { std::exit(workRuns == expected ? 0 : 10 + workRuns); }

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

// What the drawing found: the work done before it, an OpenGL 3.3 core
// context current on an 800 x 600 drawable.
struct Drawing {
    bool ran, afterWork, current, core, size;
} drawing{};

void checkDrawing()
{
    drawing.ran = true;
    drawing.afterWork = workRuns == 1;
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!gl) return;
    auto* currentContext = reinterpret_cast<void* (*)()>(dlsym(gl, "glXGetCurrentContext"));
    auto* getIntegers = reinterpret_cast<void (*)(unsigned, int*)>(dlsym(gl, "glGetIntegerv"));
    drawing.current = currentContext && currentContext() != nullptr;
    if (drawing.current && getIntegers) {
        int major = 0, profile = 0, viewport[4] = {};
        getIntegers(0x821B, &major);                      // GL_MAJOR_VERSION
        getIntegers(0x9126, &profile);                    // GL_CONTEXT_PROFILE_MASK
        getIntegers(0x0BA2, viewport);                    // GL_VIEWPORT
        drawing.core = major >= 3 && (profile & 1) != 0;  // GL_CONTEXT_CORE_PROFILE_BIT
        drawing.size = viewport[2] == 800 && viewport[3] == 600;
    }
    dlclose(gl);
}

TEST(PromptWarmUp, OnADisplayTheFramesAreDrawnAfterTheWorkOnAGameWindowsContext)
{
    EXPECT_EXIT(
        {
            std::string display;
            const pid_t server = startXvfb(&display);
            if (server == 0) std::exit(2);
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("SDL_OPENGL_LIBRARY");
            setPromptWarmUpDrawing(checkDrawing);
            armPromptWarmUp(true, countRun);
            forkChild();
            finishPromptWarmUp();
            releasePromptWarmUp();
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            std::exit(!drawing.ran         ? 3
                      : !drawing.afterWork ? 4
                      : !drawing.current   ? 5
                      : !drawing.core      ? 6
                      : !drawing.size      ? 7
                                           : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PromptWarmUp, AServerGoneUnderTheDriversQuestionsIsALostDisplayNotAFault)
{
    // The connection read to its end, or the server killed with its last
    // reply unread in the socket.
    for (bool replyUnread : {false, true}) {
        SCOPED_TRACE(replyUnread ? "the server killed, a reply unread" : "the connection shut");
        EXPECT_EXIT(
            {
                std::string display;
                const pid_t server = startXvfb(&display);
                if (server == 0) std::exit(2);
                setenv("DISPLAY", display.c_str(), 1);
                setenv("SDL_OPENGL_LIBRARY", GLX_SERVER_GONE, 1);
                if (replyUnread) setenv("VANTAR_TEST_SERVER_PID", std::to_string(server).c_str(), 1);
                watchDisplayLoss(nullptr);  // this process is the game's
                armPromptWarmUp(true, countRun);
                forkChild();
                finishPromptWarmUp();
                kill(server, SIGTERM);
                std::exit(3);
            },
            ::testing::ExitedWithCode(1), "vantar: lost the connection to the display\n");
    }
}

}  // namespace
