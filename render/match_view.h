// From whose end the match is drawn and named. In the game against the
// computer, and on the host of a networked match, the camera stands behind
// the near racket and the texts say PLAYER and COMPUTER; in a networked
// match the texts say you and your opponent, and the guest sees the match
// from the far end, with a camera of its own, so that its racket is the near
// one on its screen too.
#pragma once

struct MatchView {
    bool twoPlayers;    // a networked match: "YOU" and "OPPONENT"
    int ownRacket;      // 0 the near racket (the host's), 1 the far one (the guest's)
    float cameraPitch;  // the guest's own camera; the host's is the match's
    float cameraDistance;
    const char* titleLine;  // the session's line on the title: the room, the other player; our own text
    const char* notice;     // over every phase when set: the other player left, and the like; our own text
};

extern MatchView matchView;

// The scores as this player's and the other side's.
int ownScore();
int otherScore();
