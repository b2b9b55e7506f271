// Long random runs, checking what the match promises after every step.
#include <cmath>
#include <cstdint>

#include "game/disk.h"
#include "game/racket.h"
#include "tests/game/match_fixture.h"
#include "tests/lcg.h"
#include "tools/sim_runner.h"

namespace {

bool finite(float value) { return std::isfinite(value); }

::testing::AssertionResult diskInsideWalls()
{
    const Disk& d = gameState.disk;
    // In a goal mouth the disk may pass the end wall, so its position is not judged there.
    if (gameState.goalMouth != NoGoal) return ::testing::AssertionSuccess();
    // The side limit sits just above 1.42 to leave room for float rounding. Written as "inside",
    // the test also fails for NaN.
    if (std::fabs(d.x) <= 1.4200001f && std::fabs(d.z) <= 2.2f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "disk at " << d.x << ", " << d.z;
}

::testing::AssertionResult matchInvariants()
{
    const GameState& g = gameState;
    // Finiteness has to come first: the range checks below ask whether a value is outside, and a
    // NaN compares false and would slip through them.
    const float reals[] = {g.disk.x,         g.disk.z,       g.disk.vx,       g.disk.vz,       g.cameraPitch,
                           g.cameraDistance, g.rackets[0].x, g.rackets[0].z,  g.rackets[0].dx, g.rackets[0].dz,
                           g.rackets[1].x,   g.rackets[1].z, g.rackets[1].dx, g.rackets[1].dz};
    for (float value : reals)
        if (!finite(value)) return ::testing::AssertionFailure() << "not finite";
    const Racket& player = g.rackets[0];
    const Racket& computer = g.rackets[1];
    // The same limits stepRacket confines to, ends included; the computer's half mirrors the
    // player's in z.
    if (std::fabs(player.x) > 1.4f || player.z < 0.2f || player.z > 2.18f)
        return ::testing::AssertionFailure() << "player's racket at " << player.x << ", " << player.z;
    if (std::fabs(computer.x) > 1.4f || computer.z > -0.2f || computer.z < -2.18f)
        return ::testing::AssertionFailure() << "computer's racket at " << computer.x << ", " << computer.z;
    if (g.playerScore < 0 || g.playerScore > 7 || g.computerScore < 0 || g.computerScore > 7)
        return ::testing::AssertionFailure() << "score " << g.playerScore << " - " << g.computerScore;
    // Title is allowed because the final score is still standing when the match-over phase gives
    // way to it.
    if ((g.playerScore == 7 || g.computerScore == 7) && g.phase != MatchOver && g.phase != Title)
        return ::testing::AssertionFailure() << "a match at 7 goes on in phase " << g.phase;
    if (g.cameraPitch < 0.17453289f || g.cameraPitch > 1.5533427f || g.cameraDistance < 3.0f || g.cameraDistance > 5.5f)
        return ::testing::AssertionFailure() << "camera out of its limits";
    return diskInsideWalls();
}

TEST_F(MatchTest, AMillionRandomFramesKeepTheMatchSound)
{
    startSimulation(11);
    // The constant start makes the input the same on each run, so a reported frame number can be
    // reached again.
    Lcg random{2026};
    long matchesEnded = 0;
    long framesInMatchOver = 0;
    GamePhase previous = gameState.phase;
    for (long frame = 0; frame < 1000000; ++frame) {
        // Mostly small movements toward the disk's side, now and then a big
        // jump (the window coming back to the front) and a camera key.
        const bool jump = random.between(0, 200) == 0;
        // Offsets are taken around (400, 300), the middle of an 800 by 600 picture; a jump goes
        // far outside it.
        const int spread = jump ? 2000 : 40;
        const int x = 400 + random.between(-spread, spread);
        const int y = 300 + random.between(-spread, spread);
        int mask = 0;
        if (random.between(0, 30) == 0) mask |= InputLeftButton;
        // Shifting InputUp picks the key, which needs the camera keys' masks to be consecutive
        // bits.
        if (random.between(0, 50) == 0) mask |= InputUp << random.between(0, 3);
        simulateFrame(x, y, mask);
        ASSERT_TRUE(matchInvariants()) << "frame " << frame;

        // Counts the frames that end in MatchOver. The frame that enters the phase is counted here
        // too, but the assignment further down then sets the count to 1, whatever it held before.
        if (gameState.phase == MatchOver) ++framesInMatchOver;
        if (previous == MatchOver && gameState.phase == Title) {
            ++matchesEnded;
            ASSERT_TRUE(gameState.playerScore == 7 || gameState.computerScore == 7);
            // The frame that returns to Title is not counted itself, so the phase must have lasted
            // exactly 100 frames.
            ASSERT_EQ(framesInMatchOver, 100) << "frame " << frame;
        }
        if (previous != MatchOver) framesInMatchOver = gameState.phase == MatchOver ? 1 : 0;
        // Play may give way to MatchOver only with a side at 7.
        if (previous == Play && gameState.phase == MatchOver) {
            ASSERT_TRUE(gameState.playerScore == 7 || gameState.computerScore == 7);
        }
        previous = gameState.phase;
    }
    EXPECT_GT(matchesEnded, 10) << "the runs must play whole matches to mean anything";
}

TEST_F(MatchTest, AMillionRandomStepsKeepTheDiskInsideTheWalls)
{
    // Any state the table can hold, and hard pushes: after every stepDisk
    // the disk is within the walls unless it is in a goal mouth.
    Lcg random{7};
    gameState.phase = Play;
    for (long step = 0; step < 1000000; ++step) {
        // A fresh state every 50 steps gives 20000 starts; the steps between carry on from the
        // state the last one left.
        if (step % 50 == 0) {
            gameState.goalMouth = NoGoal;
            gameState.disk = {random.uniform(-1.42f, 1.42f), random.uniform(-2.2f, 2.2f), random.uniform(-0.5f, 0.5f),
                              random.uniform(-0.5f, 0.5f)};
            gameState.rackets[0] = {random.uniform(-1.4f, 1.4f), random.uniform(0.2f, 2.18f), 0, 0};
            gameState.rackets[1] = {random.uniform(-1.4f, 1.4f), random.uniform(-2.18f, -0.2f), 0, 0};
            gameState.playerScore = gameState.computerScore = 0;
        }
        // New velocities before each step, so the rackets strike in changing directions. A racket
        // moves by half its velocity, here up to 0.3 a step along each axis.
        for (Racket& racket : gameState.rackets) {
            racket.dx = random.uniform(-0.6f, 0.6f);
            racket.dz = random.uniform(-0.6f, 0.6f);
        }
        // Player, computer, disk: the walls are checked only after stepDisk, when both rackets may
        // already have shoved the disk.
        stepRacket(0);
        stepRacket(1);
        stepDisk();
        ASSERT_TRUE(diskInsideWalls()) << "step " << step;
        // Checked apart because diskInsideWalls looks at the position alone, and not even at that
        // in a goal mouth.
        ASSERT_TRUE(finite(gameState.disk.vx) && finite(gameState.disk.vz)) << "step " << step;
        // Keeps the run in play whatever phase the step led to. Clearing the score once the total
        // passes 5 keeps both sides short of the 7 that ends a match.
        if (gameState.phase != Play) gameState.phase = Play;
        if (gameState.playerScore + gameState.computerScore > 5) gameState.playerScore = gameState.computerScore = 0;
    }
}

}  // namespace
