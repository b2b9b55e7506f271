#include "app/main_loop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/game_journal.h"
#include "app/input.h"
#include "app/networked_match.h"
#include "app/tick.h"
#include "game/game_state.h"
#include "game/random.h"
#include "platform/process_signals.h"
#include "platform/timer.h"
#include "platform/window_system.h"
#include "render/gl/font_family.h"
#include "render/graphics_resources.h"
#include "render/scene.h"
#include "sound/sound_effects.h"

namespace {

constexpr std::uint32_t FramePeriod = 20;    // ms, 50 frames per second
constexpr std::uint32_t MeterWindow = 1000;  // ms
constexpr int ClientWidth = 800;
constexpr int ClientHeight = 600;
constexpr int MessagesPerPass = 3;
// How long a pass in the background waits for the window system: short
// enough that the game goes on at once when it comes back to the front.
constexpr std::uint32_t BackgroundWait = 20;  // ms

std::atomic<int> chosenScreenMode{-1};

void (*unreadableDataListener)(const char* lines) = nullptr;
// The lines of this start's unreadable data files, for the listener.
std::string unreadableData;

const char* const NoDisplay =
    "no display to open: the game needs a desktop session (X11 or Wayland); set DISPLAY to one, use ssh -X over "
    "ssh, or run xvfb-run vantar for a virtual screen";

// Every start-up failure is told twice: in a box for the player, and on
// standard error for whoever launched the game.
void reportFailure(const char* what, bool showBox)
{
    if (showBox) messageBox(what, "ERROR", MB_ICONERROR);
    std::fprintf(stderr, "vantar: %s\n", what);
}

// A data file the game goes on without, the slot left empty: one line each,
// so that a game started in the wrong folder says why the table is bare.
void reportUnreadable(const char* path, const char* lack)
{
    const char* shown = std::strncmp(path, "./", 2) == 0 ? path + 2 : path;
    const std::string line = std::string("cannot read ") + shown + ": " + lack + "\n";
    std::fprintf(stderr, "vantar: %s", line.c_str());
    unreadableData += line;
}

// Escape ends the loop after this tick, which still runs whole.
void endLoopOnEscape(bool escapeNewlyPressed)
{
    if (escapeNewlyPressed) running = 0;
}

}  // namespace

int WinMain(void* instance, void*, const char*, int showCommand)
{
    // Anything but Yes, a failed box included, is a window.
    fullScreen = messageBox("FULL SCREEN ?", "screen mode", MB_YESNO) == IDYES ? 1 : 0;
    chosenScreenMode = fullScreen;
    // Asked to end while the prompt stood open (a signal, a session ending):
    // no screen mode was chosen, and nothing is started.
    if (const char* request = endRequest()) {
        std::fprintf(stderr, "vantar: ended by %s before the screen mode was chosen\n", request);
        return ExitFailure;
    }
    if (!createGameWindow(instance, showCommand)) return ExitFailure;
    if (!startUp()) {
        reportFailure("graphics start-up failed", false);  // initGraphics showed its own box
        return ExitFailure;
    }
    // Only a game that has started makes its journal and trace: a failed
    // start leaves an earlier one as it was.
    if (!createGameJournalFiles()) {
        shutDown();
        return ExitFailure;
    }
    runMainLoop();
    shutDown();
    return ExitNormal;
}

int screenModeChosen() { return chosenScreenMode; }

bool createGameWindow(void* instance, int showCommand)
{
    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.style = 0;
    windowClass.procedure = handleWindowMessage;
    windowClass.classExtra = 0;
    windowClass.windowExtra = 0;
    windowClass.instance = instance;
    windowClass.largeIcon = IDI_APPLICATION;
    windowClass.cursor = IDC_ARROW;
    windowClass.background = WHITE_BRUSH;
    windowClass.menuName = nullptr;
    windowClass.className = "template";
    windowClass.smallIcon = IDI_WINLOGO;
    if (!registerWindowClass(windowClass)) {
        // The window system cannot register a class when it has no display.
        reportFailure(NoDisplay, true);
        return false;
    }

    int width = ClientWidth;
    int height = ClientHeight;
    if (!fullScreen) {
        // The dialog frame on both sides and the caption around the client area.
        int frameX = getSystemMetrics(SM_CXDLGFRAME);
        int frameY = getSystemMetrics(SM_CYDLGFRAME);
        int caption = getSystemMetrics(SM_CYCAPTION);
        width = ClientWidth + 2 * frameX;
        height = ClientHeight + 2 * frameY + caption;
    }

    gameWindow = createWindow("template", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, width, height,
                              instance, fullScreen != 0);
    if (gameWindow == NoWindow) {
        // Running on with no window would draw nowhere and never tick.
        reportFailure("cannot create the game window", true);
        return false;
    }
    showWindow(gameWindow, showCommand);
    updateWindow(gameWindow);
    return true;
}

bool startUp()
{
    seedRandom(matchSeed());
    if (!initGraphics(gameWindow, fullScreen)) {
        releaseGraphics();
        return false;
    }
    static const char* const textureLacks[4] = {
        "the table is drawn without its texture", "the rackets are drawn without their texture",
        "the disk is drawn without its texture", "the ground is drawn without its texture"};
    for (int slot = 0; slot < 4; ++slot)
        if (!graphics.textures[slot]) reportUnreadable(textureFiles[slot], textureLacks[slot]);
    if (failed(loadMesh("./data/field.x", MeshField))) reportUnreadable("./data/field.x", "the table stays invisible");
    if (failed(loadMesh("./data/racket.x", MeshRacket)))
        reportUnreadable("./data/racket.x", "the rackets stay invisible");
    if (failed(loadMesh("./data/disk.x", MeshDisk))) reportUnreadable("./data/disk.x", "the disk stays invisible");
    const bool smallFont = !failed(createGameFont(FontSmall, SmallFontHeight));
    const bool largeFont = !failed(createGameFont(FontLarge, LargeFontHeight));
    if ((!smallFont || !largeFont) && gameFontSource()) reportUnreadable(gameFontSource(), "the texts stay invisible");
    // Without the library, an audio device or the wave files the game runs
    // silent; only a wave file the playing library could not take is news.
    loadSoundLibrary();
    const bool playing = DSinit(gameWindow);
    if (!DSload("./data/kako.wav", SoundHit) && playing)
        reportUnreadable("./data/kako.wav", "the strikes and rebounds make no sound");
    if (!DSload("./data/kago.wav", SoundGoal) && playing)
        reportUnreadable("./data/kago.wav", "the goals make no sound");
    timeBeginPeriod(1);
    const char* frameWait = std::getenv("VANTAR_FRAME_WAIT");
    frameClock.spinsWholeSlot = frameWait && std::strcmp(frameWait, "spin") == 0;
    showCursor(false);
    setCursorPos(CursorCentreX, CursorCentreY);
    enterTitle();
    if (unreadableDataListener && !unreadableData.empty()) unreadableDataListener(unreadableData.c_str());
    unreadableData.clear();
    return true;
}

void setUnreadableDataListener(void (*show)(const char* lines)) { unreadableDataListener = show; }

void runMainLoop()
{
    running = 1;
    do {
        WindowMessage message{};
        for (int peek = 0; peek < MessagesPerPass; ++peek) {
            if (peekMessage(&message, gameWindow)) {
                translateMessage(&message);
                dispatchMessage(&message);
            }
        }
        if (getForegroundWindow() == gameWindow && gameWindow != NoWindow) {
            tickFrame();
            validateRect(gameWindow);
        } else if (running && networkedMatch.active) {
            // The other player's match goes on: so does this one.
            tickFrame();
        } else if (running) {
            // A window behind another one, minimised or destroyed stands
            // still, and sleeps until the window system has news. Where the
            // window system asks for a repaint (an update region), the
            // state as it stands is drawn again: the last frame, or the
            // title before the first. On Wayland that first frame is what
            // maps the window and brings it the focus.
            if (getUpdateRect(gameWindow)) {
                renderFrame(speedMeter.framesPerSecond);
                validateRect(gameWindow);
            }
            waitMessage(BackgroundWait);
        }
    } while (running);
}

std::intptr_t handleWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (message == WM_DESTROY) {
        running = 0;
        return 1;
    }
    return defWindowProc(window, message, wParam, lParam);
}

void tickFrame()
{
    // A replayed journal that has run out ends the game before the tick, as
    // does a networked match once its ending has been shown.
    const bool ticked = networkedMatch.active             ? runNetworkedTick(endLoopOnEscape, timeGetTime())
                        : gameJournal.replayingTwoPlayers ? runTwoPlayerReplayTick(endLoopOnEscape)
                                                          : runTick(endLoopOnEscape);
    if (!ticked) {
        running = 0;
        return;
    }
    renderFrame(speedMeter.framesPerSecond);
    waitFrameSlot();
    countFrame();
}

void waitFrameSlot()
{
    // The sleep ends a little early and the spin ends on the millisecond:
    // the frames begin as they did when the wait spun the whole slot, and
    // the processor is free for the rest of the desktop meanwhile.
    if (!frameClock.spinsWholeSlot) sleepUntilNear(frameClock.lastFrameTime, FramePeriod);
    // Unsigned differences: the wrap of the millisecond count after 2^32 ms
    // neither stalls nor skips the wait.
    while (timeGetTime() - frameClock.lastFrameTime < FramePeriod) {
    }
    frameClock.lastFrameTime = timeGetTime();
}

void countFrame()
{
    speedMeter.frameCount += 1;
    if (timeGetTime() - speedMeter.windowStart < MeterWindow) return;
    speedMeter.framesPerSecond = speedMeter.frameCount;
    speedMeter.frameCount = 0;
    speedMeter.windowStart = timeGetTime();
}

void shutDown()
{
    showCursor(true);
    timeEndPeriod(1);
    releaseFont(FontSmall);
    releaseFont(FontLarge);
    releaseMeshes();
    DSend();
    freeSoundLibrary();
    releaseGraphics();
}
