// The game's side of a networked match (net/net_session.h) and of the
// replay of one: the frame's tick, the confirmed ticks into the journal and
// the trace, the title's and the ending's texts, the guest's own camera,
// and how the game ends.
#pragma once

#include "app/tick.h"
#include "net/net_session.h"

struct NetworkedMatch {
    bool active;        // --host or --join
    bool finished;      // a confirmed tick came back to the title: the match is over
    bool told;          // the ending was told on standard error
    long long endAtMs;  // the game ends then; -1 until an ending
    int exitStatus;
};

extern NetworkedMatch networkedMatch;

// Before the window opens: the relay and the room. The host prints
// "vantar: room CODE" on standard output at once. Returns 0, or the status
// to end with (1: the relay is not there), told on standard error.
int startNetworkedMatch(const NetOptions& options);
// The frame's tick of a networked match: the keyboard read, Escape
// answered, the session polled and, once both are ready, the match run.
// Behind another window it runs too, with nothing held and the cursor still.
// False when the game should end: the ending has been on screen for a
// moment, or Escape.
bool runNetworkedTick(EscapeAnswer answerEscape, long long nowMs);
// The frame's tick of a version 2 journal's replay, watched from the host's
// end: false at its end.
bool runTwoPlayerReplayTick(EscapeAnswer answerEscape);
// Says bye and closes the relay.
void endNetworkedMatch();
