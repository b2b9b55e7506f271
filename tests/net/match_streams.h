// Two players' input streams and the match they make when every input is
// known: what the rollback runs must come to, tick for tick.
#pragma once
#include <cstdint>
#include <vector>

#include "app/journal.h"
#include "app/two_player_tick.h"
#include "game/game_state.h"
#include "game/match_snapshot.h"
#include "sound/sound_effects.h"
#include "tests/lcg.h"

// The tick both runs take: the two players' tick, and a new match wherever
// one has ended, so that a long stream keeps playing.
inline void streamTick(const JournalTick inputs[2])
{
    runTwoPlayerTick(inputs);
    if (gameState.phase == Title) startMatch();
}

struct StraightTick {
    std::uint64_t hash;       // of the state after the tick
    std::vector<int> sounds;  // slot * 1000 + volume, in order
};

struct MatchStreams {
    std::vector<JournalTick> inputs[2];
    std::vector<StraightTick> straight;
};

// Cursor readings that hold for a while and then jump, as hands do, with
// the camera keys now and then: many guesses come true, many do not.
inline std::vector<JournalTick> randomStream(Lcg& random, long ticks, int changePercent)
{
    std::vector<JournalTick> stream;
    JournalTick held{400, 300, 0};
    for (long t = 0; t < ticks; ++t) {
        if (random.between(0, 99) < changePercent)
            held = JournalTick{random.between(330, 470), random.between(240, 360),
                               random.between(0, 9) == 0 ? random.between(0, 31) : 0};
        stream.push_back(held);
    }
    return stream;
}

inline std::vector<int>* straightSounds = nullptr;
inline void noteStraightSound(int slot, int volume) { straightSounds->push_back(slot * 1000 + volume); }

inline void startStreamMatch(unsigned seed)
{
    gameState = GameState{};
    seedRandom(seed);
    startMatch();
}

// The run with every input known from the start. The first ticks of each
// side, as many as its input delay, are the centred cursor, as the
// rollback's are.
inline MatchStreams makeStreams(unsigned seed, long ticks, int changePercent, const int inputDelays[2])
{
    MatchStreams m;
    Lcg random{seed};
    for (int side = 0; side < 2; ++side) {
        m.inputs[side] = randomStream(random, ticks, changePercent);
        for (int t = 0; t < inputDelays[side] && t < ticks; ++t) m.inputs[side][t] = JournalTick{400, 300, 0};
    }
    startStreamMatch(seed);
    m.straight.resize(ticks);
    for (long t = 0; t < ticks; ++t) {
        const JournalTick both[2] = {m.inputs[0][t], m.inputs[1][t]};
        straightSounds = &m.straight[t].sounds;
        soundPlayListener = noteStraightSound;
        streamTick(both);
        soundPlayListener = nullptr;
        MatchSnapshot after;
        saveMatch(after);
        m.straight[t].hash = hashMatch(after);
    }
    return m;
}
