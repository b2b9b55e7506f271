/*
 * Checks the velocity the computer's racket is given for a frame. A table drives one parameterised
 * test: each row sets the racket and the disk, steerComputer runs once, and dx and dz are compared
 * while x and z must stay put. The two remaining tests cover the deep corners, where the velocity
 * comes from the match's random generator. They reseed it to know the coming draws, so both the
 * values and the number of draws are pinned.
 */
#include "game/opponent.h"
#include "tests/game/match_fixture.h"

namespace {

struct SteerCase {
    const char* name;
    Racket racket;  // the computer's, with the previous frame's velocity
    Disk disk;
    float dx, dz;  // what the rules set
};

// In the guard rows the old velocity is dropped: 0.05 turns to 0. The attack and retreat rows keep
// nine tenths of it and add a push, so a dz of 0.031 gives 0.9 * 0.031 + 0.031 = 0.0589, and a
// retreating 0.05 gives 0.045 - 0.008 = 0.037. In the deep rows dz is replaced outright by -0.03.
const SteerCase steerCases[] = {
    {"guard, disk at rest on the player's half", {0, -1.8f, 0.05f, 0.05f}, {0, 1.0f, 0, 0}, 0, 0},
    {"guard, behind the home band", {0, -1.9f, 0, 0}, {0, 1.0f, 0, 0}, 0, 0.02f},
    {"guard, in front of the home band", {0, -1.5f, 0, 0}, {0, 1.0f, 0, 0}, 0, -0.02f},
    {"guard, band edge -1.8 is inside", {0, -1.8f, 0, 0}, {0, 1.0f, 0, 0}, 0, 0},
    {"guard, band edge -1.6 is inside", {0, -1.6f, 0, 0}, {0, 1.0f, 0, 0}, 0, 0},
    {"guard, back to the middle from +x", {0.3f, -1.7f, 0, 0}, {0, 1.0f, 0, 0}, -0.02f, 0},
    {"guard, back to the middle from -x", {-0.3f, -1.7f, 0, 0}, {0, 1.0f, 0, 0}, 0.02f, 0},
    {"guard, x exactly 0.25 is the middle", {0.25f, -1.7f, 0, 0}, {0, 1.0f, 0, 0}, 0, 0},
    {"guard, tracks a fast disk", {0, -1.7f, 0, 0}, {0.5f, 0.5f, 0, -0.05f}, 0.03f, 0},
    {"guard, tracks toward -x", {0.4f, -1.7f, 0, 0}, {-0.5f, 0.5f, 0, -0.05f}, -0.03f, 0},
    {"guard, exactly -0.03 is not a threat", {0.4f, -1.7f, 0, 0}, {-0.5f, 0.5f, 0, -0.03f}, -0.02f, 0},
    {"guard, beyond the threat line", {0.4f, -1.7f, 0, 0}, {-0.5f, 0.7f, 0, -0.2f}, -0.02f, 0},
    {"attack, lined up from rest", {0, -1.8f, 0, 0}, {0, -1.0f, 0, 0}, 0, 0.031f},
    {"attack, lined up a second frame", {0, -1.8f, 0, 0.031f}, {0, -1.0f, 0, 0}, 0, 0.9f * 0.031f + 0.015f + 0.016f},
    {"attack, lined up within 0.25", {0.2f, -1.8f, 0, 0}, {0, -1.0f, 0, 0}, -0.006f, 0.022f},
    {"attack, far toward +x from rest", {0, -1.8f, 0, 0}, {0.5f, -1.0f, 0, 0}, 0.018f, 0},
    {"attack, far toward -x from rest", {0, -1.8f, 0, 0}, {-0.5f, -1.0f, 0, 0}, -0.010f, 0},
    {"attack, toward -x brakes a fast +x racket", {0, -1.8f, 0.06f, 0}, {-0.5f, -1.0f, 0, 0}, 0.054f - 0.018f, 0},
    {"attack, disk on the centre line is the computer's", {0, -1.8f, 0.1f, 0}, {0, 0, 0, 0}, 0.09f, 0.031f},
    {"deep, level keeps the damped dx", {0.3f, -2.0f, 0.05f, 0.1f}, {0.3f, -1.9f, 0, 0}, 0.045f, -0.03f},
    {"deep, toward the disk", {0.3f, -2.0f, 0, 0}, {0.5f, -1.9f, 0, 0}, 0.03f, -0.03f},
    {"retreat, 0.1 to the -x side sidesteps", {0, -1.0f, 0, 0.05f}, {0.1f, -1.2f, 0, 0}, -0.04f, 0.037f},
    {"retreat, 0.1 to the +x side sidesteps", {0.2f, -1.0f, 0, 0.05f}, {0.1f, -1.2f, 0, 0}, 0.04f, 0.037f},
    {"retreat, far drifts away", {0.5f, -1.0f, 0.01f, 0}, {0, -1.2f, 0, 0}, 0.011f, -0.008f},
};

class Steering : public MatchTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, SetsTheComputersVelocity)
{
    const SteerCase& c = GetParam();
    racket(ComputerRacket) = c.racket;
    disk() = c.disk;
    steerComputer();
    // The tolerance takes up float rounding in sums such as 0.9f * 0.031f + 0.015f + 0.016f.
    EXPECT_NEAR(racket(ComputerRacket).dx, c.dx, 1e-6) << c.name;
    EXPECT_NEAR(racket(ComputerRacket).dz, c.dz, 1e-6) << c.name;
    EXPECT_EQ(racket(ComputerRacket).x, c.racket.x) << "only dx and dz are written";
    EXPECT_EQ(racket(ComputerRacket).z, c.racket.z);
}

// Test names may not hold the spaces and commas of the case names, so the row's index names the
// test and c.name is printed on failure.
INSTANTIATE_TEST_SUITE_P(Cases, Steering, ::testing::ValuesIn(steerCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The corner escape draws twice from the match's generator: dz first, then dx.
struct CornerCase {
    float x, z;
    float dxSign;
};

TEST_F(MatchTest, CornerEscapeDrawsDzThenDx)
{
    // The last two corners lie exactly on 1.35 and -2.15, so the edges count as inside.
    const CornerCase corners[] = {
        {1.4f, -2.18f, -1.0f}, {-1.4f, -2.18f, 1.0f}, {1.35f, -2.15f, -1.0f}, {-1.35f, -2.15f, 1.0f}};
    for (const CornerCase& corner : corners) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            // Takes the draws in advance, then seeds again so that steerComputer meets the same
            // sequence.
            seedRandom(seed);
            const int first = nextRandom() % 4;
            const int second = nextRandom() % 4;
            const int after = nextRandom();
            seedRandom(seed);
            // The old velocity is not zero, so a damped remainder of it would show in the results.
            racket(ComputerRacket) = {corner.x, corner.z, 0.05f, -0.05f};
            disk() = {0, -1.0f, 0, 0};
            steerComputer();
            EXPECT_FLOAT_EQ(racket(ComputerRacket).dz, first * 0.1f);
            EXPECT_FLOAT_EQ(racket(ComputerRacket).dx, second * 0.1f * corner.dxSign);
            EXPECT_EQ(nextRandom(), after) << "exactly two draws";
        }
    }
}

TEST_F(MatchTest, NoDrawOutsideTheCornerOrWithTheDiskAway)
{
    // Each row misses just one of the escape's conditions.
    const struct {
        Racket racket;
        Disk disk;
    } cases[] = {
        {{1.4f, -2.18f, 0, 0}, {0, 1.0f, 0, 0}},    // disk on the player's half: guard only
        {{1.34f, -2.18f, 0, 0}, {0, -1.0f, 0, 0}},  // not wide enough
        {{1.4f, -2.14f, 0, 0}, {0, -1.0f, 0, 0}},   // not deep enough
    };
    for (const auto& c : cases) {
        seedRandom(3);
        // The first draw after seeding; had steerComputer drawn, the check below would get a later
        // one.
        const int expected = nextRandom();
        seedRandom(3);
        racket(ComputerRacket) = c.racket;
        disk() = c.disk;
        steerComputer();
        EXPECT_EQ(nextRandom(), expected);
    }
    // The guard rule in the corner: forward, and back toward the middle.
    racket(ComputerRacket) = {1.4f, -2.18f, 0, 0};
    disk() = {0, 1.0f, 0, 0};
    steerComputer();
    // z -2.18 is behind the home band's edge at -1.8, hence +0.02; x 1.4 is more than 0.25 off the
    // middle, hence -0.02.
    EXPECT_FLOAT_EQ(racket(ComputerRacket).dz, 0.02f);
    EXPECT_FLOAT_EQ(racket(ComputerRacket).dx, -0.02f);
}

}  // namespace
