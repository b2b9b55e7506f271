/*
 * Checks one disk step at a time: the speed limit, friction, wall rebounds, contact sounds and the
 * marking of a disk in a goal mouth. The table cases and the single tests place the disk in the
 * shared gameState, call stepDisk(), then read back the disk, goalMouth and the recorded plays.
 * The MatchTest set-up gives each case a fresh state, which matters because a mark left in
 * goalMouth changes how the next step treats the walls.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "game/disk.h"
#include "tests/game/match_fixture.h"

namespace {

using Plays = std::vector<std::pair<int, int>>;

struct DiskCase {
    const char* name;
    Disk start;
    Disk expected;
    Plays sounds;  // impact volumes asked for, in order
};

// Volumes: a contact at speed s asks for int(s x 300) + 50, or 100 above 50.
const DiskCase diskCases[] = {
    {"speed above the limit is cut to 0.324, then friction",
     {0, 0, 0.3f, 0.4f},
     {0.1944f, 0.2592f, 0.1901232f, 0.2534976f},
     {}},
    {"speed of exactly 0.324 is left alone", {0, 0, 0.324f, 0}, {0.324f, 0, 0.316872f, 0}, {}},
    {"side wall: the overshoot is dropped", {1.40f, 0, 0.05f, 0}, {1.4200001f, 0, -0.04401f, 0}, {{SoundHit, 64}}},
    {"side wall then end wall in one step",
     {1.40f, -2.18f, 0.1f, -0.1f},
     {1.4200001f, -2.2f, -0.079218f, 0.079218f},
     {{SoundHit, 91}, {SoundHit, 87}}},
    {"beyond the end line just outside the mouth rebounds",
     {0.44f, 2.15f, 0, 0.1f},
     {0.44f, 2.2f, 0, -0.08802f},
     {{SoundHit, 79}}},
    {"sliding along the end line is not marked", {-0.5f, 2.2f, 0.1f, 0}, {-0.4f, 2.2f, 0.0978f, 0}, {}},
    {"a disk moving back in beyond a wall is turned out again",
     {1.6f, 0, -0.05f, 0},
     {1.4200001f, 0, 0.04401f, 0},
     {{SoundHit, 64}}},
    {"a disk at rest stays at rest, silent", {0.3f, -0.7f, 0, 0}, {0.3f, -0.7f, 0, 0}, {}},
    {"a slow contact is silent", {-1.41f, 0, -0.02f, 0}, {-1.4200001f, 0, 0.017604f, 0}, {}},
};

class DiskStep : public MatchTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskStep, EndsWhereTheRulesPutIt)
{
    const DiskCase& c = GetParam();
    disk() = c.start;
    EXPECT_EQ(stepDisk(), NoGoal);
    EXPECT_NEAR(disk().x, c.expected.x, 1e-6);
    EXPECT_NEAR(disk().z, c.expected.z, 1e-6);
    EXPECT_NEAR(disk().vx, c.expected.vx, 1e-6);
    EXPECT_NEAR(disk().vz, c.expected.vz, 1e-6);
    EXPECT_EQ(gameState.goalMouth, NoGoal);
    EXPECT_EQ(soundRecorder.plays, c.sounds);
}

// Test names cannot hold spaces or punctuation, so a case is named by its row in diskCases,
// counted from 0.
INSTANTIATE_TEST_SUITE_P(Cases, DiskStep, ::testing::ValuesIn(diskCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MatchTest, WallLinesAreOneFloatStepOffTheRoundNumbers)
{
    // A disk resting exactly on the float nearest 1.42 (or 2.2) meets no
    // wall; one float step past the side wall line it does.
    const float side = std::nextafter(1.42f, 2.0f);
    disk() = {side, 2.2f, 0, 0};
    stepDisk();
    EXPECT_EQ(disk().x, side);
    EXPECT_EQ(disk().z, 2.2f);

    // side is the wall line itself, so this disk lies one float beyond it and is put back. The
    // comparison is exact because the step is only about 1e-7.
    disk() = {std::nextafter(side, 2.0f), 0, 0, 0};
    stepDisk();
    EXPECT_EQ(disk().x, side);
}

TEST_F(MatchTest, DiskInTheMouthCreepsOverTheLineAndReportsTheMouth)
{
    disk() = {0, 2.15f, 0, 0.1f};
    EXPECT_EQ(stepDisk(), NoGoal);
    EXPECT_EQ(gameState.goalMouth, PlayerEnd);
    // A marked disk gains 0.01 outward on top of its velocity: 2.15 + 0.1 + 0.01 = 2.26, then 2.26
    // + 0.0978 + 0.01 = 2.3678.
    EXPECT_NEAR(disk().z, 2.26f, 1e-6);
    EXPECT_EQ(stepDisk(), NoGoal);
    EXPECT_NEAR(disk().z, 2.3678f, 1e-6);
    // Over the line: reported, and left for the phase step to award.
    EXPECT_EQ(stepDisk(), PlayerEnd);
    EXPECT_GT(disk().z, 2.42f);
    EXPECT_EQ(gameState.computerScore, 0);
    EXPECT_EQ(gameState.goalMouth, PlayerEnd);
    EXPECT_TRUE(soundRecorder.plays.empty());
}

TEST_F(MatchTest, GoalMouthBandIncludesItsBounds)
{
    for (float x : {0.43f, -0.43f}) {
        // The first x leaves its mark behind, which would let the second pass without being
        // tested.
        gameState.goalMouth = NoGoal;
        disk() = {x, -2.15f, 0, -0.1f};
        stepDisk();
        EXPECT_EQ(gameState.goalMouth, ComputerEnd) << x;
    }
}

TEST_F(MatchTest, MarkedDiskIgnoresTheSideWallsAndStillScores)
{
    gameState.goalMouth = ComputerEnd;
    disk() = {1.5f, -2.3f, 0.1f, -0.1f};
    EXPECT_EQ(stepDisk(), NoGoal);
    EXPECT_GT(disk().x, 1.5f);  // no side wall for a marked disk
    EXPECT_TRUE(soundRecorder.plays.empty());
    EXPECT_EQ(stepDisk(), ComputerEnd);
}

TEST_F(MatchTest, MarkedDiskEnteringTheOtherMouthIsMarkedForThatEnd)
{
    gameState.goalMouth = PlayerEnd;
    disk() = {0, -2.15f, 0, -0.1f};
    stepDisk();
    EXPECT_EQ(gameState.goalMouth, ComputerEnd);
}

TEST_F(MatchTest, DiskLeavesAWallItWasPushedBeyond)
{
    // The step ends at 1.55, still outside, so the disk is set on the line and its inward velocity
    // is turned outward. The second step runs into the wall again and turns it inward, and the
    // third gets away.
    disk() = {1.6f, 0, -0.05f, 0};
    stepDisk();
    EXPECT_NEAR(disk().vx, 0.04401f, 1e-7);
    stepDisk();
    EXPECT_EQ(disk().x, 1.4200001f);
    EXPECT_NEAR(disk().vx, -0.0387376f, 1e-7);
    stepDisk();
    EXPECT_LT(disk().x, 1.4200001f);
    EXPECT_EQ(soundRecorder.plays.size(), 2u);
}

}  // namespace
