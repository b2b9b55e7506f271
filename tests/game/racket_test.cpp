#include <cmath>
#include <utility>
#include <vector>

#include "game/racket.h"
#include "tests/game/match_fixture.h"

namespace {

using Plays = std::vector<std::pair<int, int>>;

struct ContactCase {
    const char* name;
    Racket racket;  // the player's
    Disk disk;
    float racketZAfter;
    Disk expected;
    Plays sounds;
};

const ContactCase contactCases[] = {
    // Twice the racket's displacement, less 5%.
    {"head-on", {0, 1.0f, 0, -0.1f}, {0, 0.6f, 0, 0}, 0.95f, {0, 0.57f, 0, -0.095f}, {{SoundHit, 65}}},
    // No approach test: a disk moving away is turned back.
    {"moving away", {0, 1.0f, 0, 0}, {0, 0.7f, 0, -0.1f}, 1.0f, {0, 0.62f, 0, 0.095f}, {{SoundHit, 80}}},
    // No line of centres: the normal angle is 0 and z is reversed.
    {"coinciding centres",
     {0.3f, 1.0f, 0, 0},
     {0.3f, 1.0f, 0.05f, 0.1f},
     1.0f,
     {0.3f, 1.0f, 0.0475f, -0.095f},
     {{SoundHit, 83}}},
    {"0.39 apart is no contact", {0, 1.0f, 0, 0}, {0, 0.61f, 0.01f, 0.02f}, 1.0f, {0, 0.61f, 0.01f, 0.02f}, {}},
    // Pressed against its limits the racket's displacement is (0.01, -0.05).
    {"displacement after confinement",
     {1.39f, 0.25f, 0.1f, -0.2f},
     {1.4f, -0.1f, 0, 0},
     0.2f,
     {1.4f, -0.18f, 0, -0.095f},
     {{SoundHit, 65}}},
};

class RacketContact : public MatchTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(RacketContact, MirrorsTheRelativeVelocity)
{
    const ContactCase& c = GetParam();
    racket(PlayerRacket) = c.racket;
    disk() = c.disk;
    stepRacket(PlayerRacket);
    EXPECT_NEAR(racket(PlayerRacket).z, c.racketZAfter, 1e-6) << c.name;
    EXPECT_NEAR(disk().x, c.expected.x, 1e-6) << c.name;
    EXPECT_NEAR(disk().z, c.expected.z, 1e-6) << c.name;
    EXPECT_NEAR(disk().vx, c.expected.vx, 1e-6) << c.name;
    EXPECT_NEAR(disk().vz, c.expected.vz, 1e-6) << c.name;
    EXPECT_EQ(racket(PlayerRacket).dx, c.racket.dx) << "dx is never changed";
    EXPECT_EQ(soundRecorder.plays, c.sounds) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RacketContact, ::testing::ValuesIn(contactCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MatchTest, ContactAdmitsEveryDistanceUpToTheFloat038)
{
    // sqrtf(d * d) is d exactly, so these distances are what the test sees.
    racket(PlayerRacket) = {0, 1.0f, 0, 0};
    disk() = {0.38f, 1.0f, 0, 0};
    stepRacket(PlayerRacket);
    EXPECT_EQ(disk().vx, 0.0f);
    EXPECT_EQ(disk().x, 0.38f) << "pushed out to where it already was";

    disk() = {0.38f, 1.0f, -0.1f, 0};
    stepRacket(PlayerRacket);
    EXPECT_GT(disk().vx, 0.0f) << "a contact at exactly the float 0.38";

    disk() = {std::nextafter(0.38f, 1.0f), 1.0f, -0.1f, 0};
    stepRacket(PlayerRacket);
    EXPECT_EQ(disk().vx, -0.1f) << "one float step farther is no contact";
}

struct LimitCase {
    int index;
    Racket start;
    float x, z;
};

const LimitCase limitCases[] = {
    {PlayerRacket, {1.3f, 1.0f, 0.4f, 0}, 1.4f, 1.0f},      {PlayerRacket, {-1.3f, 2.1f, -0.4f, 0.4f}, -1.4f, 2.18f},
    {PlayerRacket, {0, 0.3f, 0, -0.6f}, 0, 0.2f},  // never into the centre strip
    {PlayerRacket, {0, 0.3f, 0, -9.0f}, 0, 0.2f},  // nor across the centre line
    {ComputerRacket, {0, -0.3f, 0, 0.6f}, 0, -0.2f},        {ComputerRacket, {0, -2.1f, 0, -0.4f}, 0, -2.18f},
    {ComputerRacket, {0, -1.0f, 0.2f, 0.1f}, 0.1f, -0.95f},  // half of (dx, dz) a step
};

TEST_F(MatchTest, RacketsStayInsideTheirHalves)
{
    for (const LimitCase& c : limitCases) {
        racket(c.index) = c.start;
        disk() = {0.9f * (c.index == PlayerRacket ? -1.0f : 1.0f), 0, 0, 0};  // out of reach
        stepRacket(c.index);
        EXPECT_NEAR(racket(c.index).x, c.x, 1e-6) << c.index << " " << c.start.x << "," << c.start.z;
        EXPECT_NEAR(racket(c.index).z, c.z, 1e-6) << c.index << " " << c.start.x << "," << c.start.z;
    }
}

TEST_F(MatchTest, ComputerContactComesSecondAndDecides)
{
    // A disk within reach of both rackets after the player's push-out ends
    // where the computer's racket put it.
    racket(PlayerRacket) = {0, 0.2f, 0, 0};
    racket(ComputerRacket) = {0, -0.2f, 0, 0};
    disk() = {0, 0.0f, 0, 0.05f};
    stepRacket(PlayerRacket);
    EXPECT_NEAR(disk().z, -0.18f, 1e-6);
    stepRacket(ComputerRacket);
    EXPECT_NEAR(disk().z, 0.18f, 1e-6);
    EXPECT_EQ(soundRecorder.plays.size(), 2u);
}

}  // namespace
