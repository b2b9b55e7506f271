// The game in a web page. Start-up, the phases, the controls and the
// drawing are the desktop game's; what differs is what a page may do. It
// cannot busy-wait, so the browser calls it once per animation frame and
// the frame runs the 20 ms ticks that are due (app/tick_pacer.h). It may go
// full screen and lock the pointer only on the player's click or key, so
// the page offers full screen beside the canvas and its script locks the
// pointer on a click on the canvas (the racket then follows the mouse's
// relative movement); that first click also starts the match. It must not
// close, so Escape, or the pointer let go any other way while the page is
// in sight, ends the match and returns to the title, where a click plays
// again.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/networked_match.h"
#include "app/tick.h"
#include "app/tick_pacer.h"
#include "game/game_state.h"
#include "net/net_session.h"
#include "platform/linked_library.h"
#include "platform/timer.h"
#include "render/match_view.h"
#include "render/scene.h"
#include "tonebox/tonebox_linked.h"

namespace {

constexpr int ShowDefault = 10;

// A pointer let go counts as Escape once the page is still in sight this
// many ticks later: a browser putting the page behind another tab lets go
// of the pointer a moment before it says the page is out of sight.
constexpr int ReleaseGraceTicks = 10;

bool pointerWasLocked = false;
int ticksSinceRelease = -1;  // -1: no release pending

bool pointerLocked()
{
    EmscriptenPointerlockChangeEvent status{};
    return emscripten_get_pointerlock_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isActive;
}

void endMatch()
{
    enterTitle();
    emscripten_exit_pointerlock();
    EM_ASM(if (Module.onMatchEnded) Module.onMatchEnded(););
}

// In every tick, after its readings: the pointer's release is followed
// through its grace; true for Escape or a release past it.
bool askedToEnd(bool escapeNewlyPressed)
{
    const bool locked = pointerLocked();
    if (pointerWasLocked && !locked) ticksSinceRelease = 0;
    else if (ticksSinceRelease >= 0) ++ticksSinceRelease;
    if (locked) ticksSinceRelease = -1;
    pointerWasLocked = locked;
    const bool letGo = ticksSinceRelease >= ReleaseGraceTicks;
    if (letGo) ticksSinceRelease = -1;
    return escapeNewlyPressed || letGo;
}

void endMatchOnEscape(bool escapeNewlyPressed)
{
    if (askedToEnd(escapeNewlyPressed) && gameState.phase != Title) endMatch();
}

// A networked match is left with Escape from the title too: the room
// closes. The match's own state is the rollback's, so the leaving waits
// for the tick's end.
bool leaveRequested = false;

void leaveOnEscape(bool escapeNewlyPressed)
{
    if (askedToEnd(escapeNewlyPressed)) leaveRequested = true;
}

// Back to the page's own game: the other player told goodbye (unless it
// was them who left), the single-player title and view.
void leaveNetworkedMatch()
{
    endNetworkedMatch();
    networkedMatch.active = false;
    leaveRequested = false;
    matchView = MatchView{};
    endMatch();
}

// The desktop game's tick less its drawing and its wait, then the speed
// meter; in a networked match, its frame, which ends in the title once the
// ending has been shown.
void tick()
{
    if (networkedMatch.active) {
        const bool goesOn = runNetworkedTick(leaveOnEscape, timeGetTime());
        if (!goesOn || leaveRequested) leaveNetworkedMatch();
        else countFrame();
        return;
    }
    // A match a pad started had no click to clear the page's message.
    const bool onTitle = gameState.phase == Title;
    if (runTick(endMatchOnEscape)) countFrame();
    if (onTitle && gameState.phase != Title) EM_ASM(if (Module.onMatchStarted) Module.onMatchStarted(););
}

void animationFrame()
{
    const int ticks = ticksDue(timeGetTime());
    for (int i = 0; i < ticks; ++i) tick();
    // Only the last tick's frame would be seen.
    if (ticks > 0) renderFrame(speedMeter.framesPerSecond);
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    // A page out of sight is not called; the time away is not owed, and the
    // pointer the browser takes back meanwhile is not the player's Escape:
    // the match waits, and a click takes the pointer again.
    if (event->hidden) {
        pausePacer();
        pointerWasLocked = false;
        ticksSinceRelease = -1;
    }
    return false;
}

}  // namespace

// The page's buttons and address (web/index.html), once it holds a
// connection to the relay and no networked match is open (the page asks
// vantarPageNetState first): role 1 opens a room, 2 joins `code`. 0, or the
// desktop game's status for a start that failed, whose line went to
// standard error (the page shows it).
extern "C" EMSCRIPTEN_KEEPALIVE int vantarPageStartNet(int role, const char* code, const char* relay)
{
    NetOptions options{role == 1 ? NetRole::Host : NetRole::Guest, code, relay, VANTAR_VERSION, DefaultInputDelay};
    return startNetworkedMatch(options);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* vantarPageRoomCode() { return netSession.roomCode; }

// The session's line for the page's bar, which it reads a few times a
// second; empty once the match is left.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vantarPageNetState()
{
    return networkedMatch.active ? netStateText(netSession) : "";
}

int main()
{
    registerLinkedLibrary(&toneboxLinked);
    if (!createGameWindow(nullptr, ShowDefault)) return ExitFailure;
    if (!startUp()) {
        std::fprintf(stderr, "vantar: graphics start-up failed\n");
        return ExitFailure;
    }
    renderFrame(speedMeter.framesPerSecond);  // the title at once, before the first animation frame
    emscripten_set_visibilitychange_callback(nullptr, false, visibilityChanged);
    EM_ASM(if (Module.onReady) Module.onReady(););
    emscripten_set_main_loop(animationFrame, 0, false);
    return ExitNormal;
}
