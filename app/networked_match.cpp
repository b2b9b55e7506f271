#include "app/networked_match.h"

#include <cstdint>
#include <cstdio>

#include "app/app_state.h"
#include "app/game_journal.h"
#include "app/input.h"
#include "app/two_player_tick.h"
#include "game/game_state.h"
#include "platform/virtual_keys.h"
#include "platform/window_system.h"
#include "render/match_view.h"

NetworkedMatch networkedMatch;

namespace {

// The ending stays on screen this long before the game ends.
constexpr long long EndingShownMs = 1500;

void confirmedTick(long, const RollbackTick& run, const MatchSnapshot& after)
{
    // Both journals end at the same tick: the first back on the title.
    if (networkedMatch.finished) return;
    journalConfirmedTick(run.inputs, run.soundSlot, run.soundVolume, run.soundCount, after.game);
    // The match over and its banner gone: both games end here, at the same tick.
    if (after.game.phase == Title) networkedMatch.finished = true;
}

void matchBegun()
{
    beginTwoPlayerJournal(netSession.seed);
    matchView.ownRacket = netLocalRacket(netSession);
    matchView.cameraPitch = gameState.cameraPitch;
    matchView.cameraDistance = gameState.cameraDistance;
}

void endAfter(long long nowMs, int status)
{
    if (networkedMatch.endAtMs >= 0) return;
    networkedMatch.endAtMs = nowMs + EndingShownMs;
    networkedMatch.exitStatus = status;
}

}  // namespace

int startNetworkedMatch(const NetOptions& options)
{
    networkedMatch = NetworkedMatch{};
    networkedMatch.endAtMs = -1;
    netSession.confirmHook = confirmedTick;
    char error[256] = "";
    if (!netStart(netSession, options, error, sizeof error)) {
        std::fprintf(stderr, "vantar: %s\n", error);
        return 1;
    }
    netSession.rollback.playSounds = true;
    networkedMatch.active = true;
    matchView = MatchView{};
    matchView.twoPlayers = true;
    matchView.titleLine = netStateText(netSession);
    if (options.role == NetRole::Host) {
        std::printf("vantar: room %s\n", netSession.roomCode);
        std::fflush(stdout);
    }
    return 0;
}

bool runNetworkedTick(EscapeAnswer answerEscape, long long nowMs)
{
    NetSession& s = netSession;
    // The match cannot stand still while another window has the focus: it
    // goes on with the player's hands off, the cursor left alone.
    const bool inFront = gameWindow != NoWindow && getForegroundWindow() == gameWindow;
    if (inFront) {
        sampleKeyboard();
    } else {
        const std::uint8_t nothingHeld[256] = {};
        takeReading(nothingHeld, CursorCentreX, CursorCentreY);
    }
    answerEscape(newlyPressed(VK_ESCAPE));
    const bool begunBefore = s.begun;
    if (!s.begun) {
        netPoll(s, nowMs);
        if (newlyPressed(VK_LBUTTON)) netSetReady(s, nowMs);
    }
    if (!begunBefore && s.begun) matchBegun();
    // Past the match's end the readings still go out, so that the other
    // game confirms the end too before this one says bye.
    if (s.begun && !netEnded(s)) {
        const JournalTick reading{keyboard.cursorX, keyboard.cursorY, maskOfKeys(keyboard.currentKeys)};
        // The guest's camera is its own, moved at once by its own keys.
        if (netTick(s, reading, nowMs) && s.role == NetRole::Guest)
            moveCamera(matchView.cameraPitch, matchView.cameraDistance, reading.mask);
    }
    if (networkedMatch.finished) {
        endAfter(nowMs, 0);
    } else if (netEnded(s) && !networkedMatch.told) {
        networkedMatch.told = true;
        const char* text = netStateText(s);
        std::fprintf(stderr, "vantar: %s\n", text);
        matchView.notice = text;
        endAfter(nowMs, s.state == NetState::OtherLeft ? 0 : 1);
    }
    matchView.titleLine = netStateText(s);
    if (inFront) recentreCursor();
    return networkedMatch.endAtMs < 0 || nowMs < networkedMatch.endAtMs;
}

bool runTwoPlayerReplayTick(EscapeAnswer answerEscape)
{
    JournalTick readings[2];
    if (!readTwoPlayerReplay(readings)) return false;
    // The journal begins at the match's first tick: no title before it.
    if (gameJournal.replayNext == 1) startMatch();
    sampleKeyboard();
    answerEscape(newlyPressed(VK_ESCAPE));
    runTwoPlayerTick(readings);
    endTick();
    recentreCursor();
    return true;
}

void endNetworkedMatch()
{
    if (!networkedMatch.active) return;
    netEnd(netSession);
    const long dropped = netDroppedTotal(netSession);
    if (dropped > 0) std::fprintf(stderr, "vantar: %ld messages from the network were dropped\n", dropped);
}
