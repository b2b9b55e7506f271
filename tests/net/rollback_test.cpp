// Rollback against the straight run: two sides, each with its own rollback,
// exchanging their inputs over a link that delays each one by its own
// random number of frames (so that they also overtake one another), must
// confirm every tick with the straight run's state, sounds and inputs.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "app/input.h"
#include "net/rollback.h"
#include "tests/net/match_streams.h"

namespace {

struct SideCheck {
    const MatchStreams* streams;
    int side;
    long nextExpected;
    long wrongStates;
    long wrongSounds;
    long wrongInputs;
    long firstWrong;
};

void checkConfirmed(void* context, long tick, const RollbackTick& run, const MatchSnapshot& after)
{
    SideCheck& c = *static_cast<SideCheck*>(context);
    if (tick >= static_cast<long>(c.streams->straight.size())) return;
    const StraightTick& s = c.streams->straight[tick];
    bool wrong = tick != c.nextExpected;
    c.nextExpected = tick + 1;
    if (hashMatch(after) != s.hash) ++c.wrongStates, wrong = true;
    std::vector<int> sounds;
    for (int i = 0; i < run.soundCount; ++i) sounds.push_back(run.soundSlot[i] * 1000 + run.soundVolume[i]);
    if (sounds != s.sounds) ++c.wrongSounds, wrong = true;
    for (int side = 0; side < 2; ++side) {
        const JournalTick& a = run.inputs[side];
        const JournalTick& b = c.streams->inputs[side][tick];
        if (a.x != b.x || a.y != b.y || a.mask != b.mask) ++c.wrongInputs, wrong = true;
    }
    if (wrong && c.firstWrong < 0) c.firstWrong = tick;
}

struct InFlight {
    long due;
    long tick;
    JournalTick input;
};

struct Case {
    const char* name;
    long ticks;
    int inputDelay;
    int guestDelay;                     // -1: the host's
    int lowestLatency, highestLatency;  // frames a message takes, each drawn anew
    int changePercent;
};

// Runs both sides frame by frame until each has confirmed every tick.
void playOver(const Case& c, long* rollbacks, long* waits)
{
    const int delays[2] = {c.inputDelay, c.guestDelay < 0 ? c.inputDelay : c.guestDelay};
    // Readings go on past the last tick checked, so that the last ones run.
    const long readings = c.ticks + MaxInputDelay + RollbackWindow;
    const MatchStreams streams =
        makeStreams(12345u + static_cast<unsigned>(c.ticks), readings, c.changePercent, delays);
    static Rollback sides[2];
    SideCheck checks[2];
    std::deque<InFlight> links[2];  // links[s]: toward side s
    Lcg latency{99};
    for (int s = 0; s < 2; ++s) {
        checks[s] = SideCheck{&streams, s, 0, 0, 0, 0, -1};
        sides[s].confirm = checkConfirmed;
        sides[s].confirmContext = &checks[s];
        sides[s].playSounds = false;
        startStreamMatch(12345u + static_cast<unsigned>(c.ticks));
        startRollback(sides[s], s, delays[s], streamTick);
        // The ticks before the first reading go out like any.
        for (long t = 0; t < sides[s].localNext; ++t)
            links[1 - s].push_back(
                InFlight{latency.between(c.lowestLatency, c.highestLatency), t, RollbackStartReading});
    }
    long frame = 0;
    const long lastFrame = c.ticks * 4 + 1000;
    while ((sides[0].confirmed < c.ticks || sides[1].confirmed < c.ticks) && frame < lastFrame) {
        for (int s = 0; s < 2; ++s) {
            std::deque<InFlight>& link = links[s];
            for (auto i = link.begin(); i != link.end();) {
                if (i->due <= frame) {
                    addRemoteInput(sides[s], i->tick, i->input);
                    i = link.erase(i);
                } else {
                    ++i;
                }
            }
            Rollback& r = sides[s];
            if (r.localNext < readings) {
                const long tick = r.localNext;
                const JournalTick reading = streams.inputs[s][tick];
                if (addLocalReading(r, reading))
                    links[1 - s].push_back(
                        InFlight{frame + latency.between(c.lowestLatency, c.highestLatency), tick, reading});
            } else {
                advanceRollback(r);
            }
        }
        ++frame;
    }
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(std::string(c.name) + (s == 0 ? ", host" : ", guest"));
        EXPECT_GE(sides[s].confirmed, c.ticks) << "not every tick was confirmed by frame " << frame;
        EXPECT_EQ(checks[s].wrongStates, 0) << "first wrong tick " << checks[s].firstWrong;
        EXPECT_EQ(checks[s].wrongSounds, 0) << "first wrong tick " << checks[s].firstWrong;
        EXPECT_EQ(checks[s].wrongInputs, 0) << "first wrong tick " << checks[s].firstWrong;
        EXPECT_EQ(sides[s].farInputs, 0);
    }
    *rollbacks = sides[0].rollbacks + sides[1].rollbacks;
    *waits = sides[0].waits + sides[1].waits;
}

TEST(Rollback, ConfirmsTheStraightRunTickForTick)
{
    const Case cases[] = {
        // Every input in time: the delay covers the link; nothing to roll back.
        {"in time", 5000, 2, -1, 0, 2, 30},
        // No input delay: every remote input is late by its latency.
        {"no delay", 20000, 0, -1, 1, 6, 30},
        // Random delays up to the window, inputs overtaking one another.
        {"up to the window", 100000, 2, -1, 0, RollbackWindow, 20},
        // Slower than the window: both sides wait.
        {"beyond the window", 5000, 2, -1, RollbackWindow + 5, RollbackWindow + 15, 50},
        // A long input delay, and two sides of different delays.
        {"long delay", 5000, MaxInputDelay, -1, 0, 10, 50},
        {"delays of 5 and 1", 20000, 5, 1, 0, 8, 30},
    };
    long inTimeRollbacks = -1;
    for (const Case& c : cases) {
        long rollbacks = 0;
        long waits = 0;
        playOver(c, &rollbacks, &waits);
        if (std::string(c.name) == "in time") inTimeRollbacks = rollbacks;
        if (std::string(c.name) == "up to the window") {
            EXPECT_GT(rollbacks, 1000) << "the run should have gone back often";
        }
        if (std::string(c.name) == "beyond the window") {
            EXPECT_GT(waits, 0) << "a link slower than the window must make the sides wait";
        }
    }
    EXPECT_EQ(inTimeRollbacks, 0);
}

}  // namespace

namespace {

// Each racket follows its own player's mouse as seen from that player's end
// (the scene test shows which way is right on each screen); the computer
// steers nothing.
TEST(TwoPlayerTick, EachRacketFollowsItsOwnPlayersMouseAndTheComputerIsOff)
{
    startStreamMatch(3);
    gameState.phase = Play;
    // A disk coming at the far racket: the computer's rules would move it.
    gameState.disk = Disk{0.5f, -1.0f, 0.0f, -0.1f};
    const JournalTick still[2] = {{400, 300, 0}, {400, 300, 0}};
    runTwoPlayerTick(still);
    EXPECT_EQ(gameState.rackets[ComputerRacket].dx, 0.0f);
    EXPECT_EQ(gameState.rackets[ComputerRacket].dz, 0.0f);

    // Right and down on each screen: the host's racket toward -x and its own
    // end (+z), the guest's toward +x and its own end (-z).
    const JournalTick moved[2] = {{410, 320, InputUp}, {410, 320, InputDown}};
    const float pitch = gameState.cameraPitch;
    runTwoPlayerTick(moved);
    EXPECT_LT(gameState.rackets[PlayerRacket].dx, 0.0f);
    EXPECT_GT(gameState.rackets[PlayerRacket].dz, 0.0f);
    EXPECT_GT(gameState.rackets[ComputerRacket].dx, 0.0f);
    EXPECT_LT(gameState.rackets[ComputerRacket].dz, 0.0f);
    EXPECT_EQ(gameState.rackets[PlayerRacket].dx, -gameState.rackets[ComputerRacket].dx);
    // The match's camera is the host's: Up raised it, the guest's Down did not lower it.
    EXPECT_GT(gameState.cameraPitch, pitch);
}

}  // namespace

namespace {

int heardPlays = 0;
int countPlay(int, int)
{
    ++heardPlays;
    return 1;
}
// A tick that makes a sound every time it runs.
void soundingTick(const JournalTick inputs[2]) { DSplay(SoundHit, 60 + inputs[1].x % 10); }

long wrongConfirmedSounds = 0;
void checkConfirmedSound(void*, long tick, const RollbackTick& run, const MatchSnapshot&)
{
    if (run.soundCount != 1 || run.soundVolume[0] != 60 + (401 + static_cast<int>(tick)) % 10) ++wrongConfirmedSounds;
}

// However often a tick runs again, its sound is heard once, and the trace
// has the confirmed run's.
TEST(Rollback, ATickRunAgainIsNotHeardTwice)
{
    const SoundLibrary kept = soundLibrary;
    soundLibrary = SoundLibrary{};
    soundLibrary.DSplay = countPlay;
    heardPlays = 0;
    static Rollback r;
    r.confirm = checkConfirmedSound;
    r.playSounds = true;
    startStreamMatch(1);
    startRollback(r, 0, 0, soundingTick);
    // Ten ticks guessed, then the other side's inputs, all different from
    // the guess, one at a time: every tick runs again after each.
    for (int t = 0; t < 10; ++t) ASSERT_TRUE(addLocalReading(r, JournalTick{400, 300, 0}));
    for (int t = 0; t < 10; ++t) {
        addRemoteInput(r, t, JournalTick{401 + t, 300, 0});
        advanceRollback(r);
    }
    EXPECT_EQ(r.confirmed, 10);
    EXPECT_GE(r.ticksRerun, 45);
    EXPECT_EQ(heardPlays, 10);
    EXPECT_EQ(wrongConfirmedSounds, 0);
    soundLibrary = kept;
}

}  // namespace
