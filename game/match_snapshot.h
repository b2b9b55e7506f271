// The whole match as one record: everything a tick reads and writes (the
// match record, the phase timer within it, the random generator), so that a
// networked match can keep the state of every recent tick and go back to
// one of them when an input it guessed turns out otherwise.
#pragma once
#include <cstdint>

#include "game/game_state.h"
#include "game/random.h"

struct MatchSnapshot {
    GameState game;
    RandomGenerator random;
};

void saveMatch(MatchSnapshot& snapshot);
void restoreMatch(const MatchSnapshot& snapshot);
// FNV-1a over the record's bytes: the two games of a match compare it.
// Both records are words without padding, and the simulation is bit for
// bit the same on every machine, so equal matches give equal hashes.
std::uint64_t hashMatch(const MatchSnapshot& snapshot);
