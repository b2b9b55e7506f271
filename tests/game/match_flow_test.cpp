// The phase machine and the controls, driven frame by frame as the game's
// tick drives them.
#include <utility>
#include <vector>

#include "platform/virtual_keys.h"
#include "tests/game/match_fixture.h"
#include "tools/sim_runner.h"

namespace {

using Plays = std::vector<std::pair<int, int>>;

// Starts each test on the title screen of a simulation with a fixed seed, and lets it run frames
// with a resting mouse.
class MatchFlow : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        startSimulation(1);
        // Recording starts afresh after the start-up, so a test sees only the sounds it causes.
        recordSounds();
    }
    // The default mouse position is the centre the offsets are measured from, so plain frames ask
    // for no racket movement.
    static void frames(int count, int x = 400, int y = 300, int mask = 0)
    {
        for (int i = 0; i < count; ++i) simulateFrame(x, y, mask);
    }
};

TEST_F(MatchFlow, StartUpShowsTheTitleTableau)
{
    EXPECT_EQ(gameState.phase, Title);
    EXPECT_EQ(disk().x, -0.3f);
    EXPECT_EQ(disk().z, 1.2f);
    EXPECT_EQ(racket(PlayerRacket).x, 0.5f);
    EXPECT_EQ(racket(PlayerRacket).z, 1.8f);
    EXPECT_EQ(racket(ComputerRacket).x, 0.0f);
    EXPECT_EQ(racket(ComputerRacket).z, -1.8f);
    EXPECT_EQ(gameState.cameraPitch, 0.17453289f);
    EXPECT_EQ(gameState.cameraDistance, 3.0f);
    EXPECT_EQ(gameState.phaseTimer, 50);
    EXPECT_EQ(gameState.playerScore + gameState.computerScore, 0);

    // Nothing moves on the title screen: not the mouse, not the camera keys.
    frames(5, 700, 100, InputUp | InputRight);
    EXPECT_EQ(gameState.phase, Title);
    EXPECT_EQ(racket(PlayerRacket).dx, 0.0f);
    EXPECT_EQ(gameState.cameraPitch, 0.17453289f);
}

TEST_F(MatchFlow, StartBannerLastsFiftyFramesThenPlayBegins)
{
    // The press sets the timer to 50 and is itself the first Start frame. The 49 that follow make
    // 50, and the next one switches to Play.
    simulateFrame(400, 300, InputLeftButton);  // the press: drawn in Start
    EXPECT_EQ(gameState.phase, Start);
    EXPECT_EQ(gameState.cameraPitch, 0.52359867f);
    EXPECT_EQ(gameState.cameraDistance, 4.6f);
    EXPECT_EQ(disk().z, 1.0f);
    frames(49);
    EXPECT_EQ(gameState.phase, Start) << "50 frames of Start with the press";
    frames(1);
    EXPECT_EQ(gameState.phase, Play) << "the 51st frame is drawn in Play";
    EXPECT_EQ(racket(PlayerRacket).z, 1.8f) << "without a simulation step";
    // Ten pixels above the centre is 10 x 0.005 = 0.05 towards the computer's end, so 1.8 becomes
    // 1.75.
    simulateFrame(400, 290, 0);
    EXPECT_FLOAT_EQ(racket(PlayerRacket).z, 1.75f) << "the 52nd frame steps";
}

TEST_F(MatchFlow, OnlyANewPressStartsAMatch)
{
    // Held from before start-up: the first frame counts it as new.
    startSimulation(1);
    simulateFrame(400, 300, InputLeftButton);
    EXPECT_EQ(gameState.phase, Start);

    // Held on into the next title screen: nothing until released.
    gameState.phase = MatchOver;
    // Two frames use up the timer and bring back the title. The other three run there with the
    // button still held, and would start a match if holding were enough.
    gameState.phaseTimer = 2;
    frames(5, 400, 300, InputLeftButton);
    EXPECT_EQ(gameState.phase, Title);
    simulateFrame(400, 300, 0);
    simulateFrame(400, 300, InputLeftButton);
    EXPECT_EQ(gameState.phase, Start);
}

// end is the mouth the disk went into, so the point goes to the opposite side. The side that
// conceded serves, with the disk at z 1.0 for the player and -1.0 for the computer.
struct GoalCase {
    int playerScore, computerScore;
    GoalMouth end;
    GamePhase phase;
    int timer;
    float serveZ;
};

// Only a seventh goal ends the match, and no lead of two is needed: from 6-6 the next goal
// decides. At 5-6 the player only reaches 6, so play goes on after the banner.
const GoalCase goalCases[] = {
    {0, 0, PlayerEnd, Goal, 50, 1.0f},  // the computer scores, the player serves
    {0, 0, ComputerEnd, Goal, 50, -1.0f},       {5, 6, ComputerEnd, Goal, 50, -1.0f},  // a sixth goal is a banner
    {6, 6, ComputerEnd, MatchOver, 100, -1.0f}, {0, 6, PlayerEnd, MatchOver, 100, 1.0f},
};

TEST_F(MatchFlow, GoalsCountServeAndEndTheMatchAtSeven)
{
    for (const GoalCase& c : goalCases) {
        recordSounds();
        gameState.phase = Play;
        gameState.playerScore = c.playerScore;
        gameState.computerScore = c.computerScore;
        // The mark and the racket's displacement start out non-zero, so the checks below can tell
        // that awardGoal cleared them.
        gameState.goalMouth = c.end;
        racket(PlayerRacket).dx = 0.3f;
        awardGoal(c.end);
        const bool playerScored = c.end == ComputerEnd;
        EXPECT_EQ(gameState.playerScore, c.playerScore + (playerScored ? 1 : 0));
        EXPECT_EQ(gameState.computerScore, c.computerScore + (playerScored ? 0 : 1));
        EXPECT_EQ(gameState.phase, c.phase);
        EXPECT_EQ(gameState.phaseTimer, c.timer);
        EXPECT_EQ(gameState.goalMouth, NoGoal);
        EXPECT_EQ(disk().z, c.serveZ);
        EXPECT_EQ(racket(PlayerRacket).dx, 0.0f);
        EXPECT_EQ(soundRecorder.plays, (Plays{{SoundGoal, 100}}));
    }
}

TEST_F(MatchFlow, SecondStepAfterAGoalLeavesTheFreshServe)
{
    simulateFrame(400, 300, InputLeftButton);
    frames(50);
    ASSERT_EQ(gameState.phase, Play);
    gameState.goalMouth = ComputerEnd;
    // The disk is marked and just short of scoring, so the frame's first step carries it over:
    // -2.415 - 0.05 - 0.01 = -2.475. What is left of the frame must not disturb the serve or move
    // the racket by the mouse offset.
    disk() = {0.1f, -2.415f, 0.02f, -0.05f};
    simulateFrame(380, 250, 0);  // the mouse asks the racket to move
    EXPECT_EQ(gameState.playerScore, 1);
    EXPECT_EQ(gameState.phase, Goal);
    EXPECT_EQ(disk().x, 0.0f);
    EXPECT_EQ(disk().z, -1.0f);
    EXPECT_EQ(disk().vx, 0.0f);
    EXPECT_EQ(disk().vz, 0.0f);
    EXPECT_EQ(racket(PlayerRacket).x, 0.0f);
    EXPECT_EQ(racket(PlayerRacket).z, 1.8f);
    EXPECT_EQ(racket(ComputerRacket).z, -1.8f);
}

TEST_F(MatchFlow, MatchOverReturnsToTitleKeepingTheMatch)
{
    gameState.phase = Play;
    gameState.playerScore = 6;
    gameState.computerScore = 3;
    // A value that neither the title nor a new match sets, so the later checks show who last wrote
    // the pitch.
    gameState.cameraPitch = 1.0f;
    awardGoal(ComputerEnd);
    frames(99);
    // The timer of 100 counts down once a frame, so the 100th frame after the goal is the first to
    // end in Title.
    EXPECT_EQ(gameState.phase, MatchOver) << "100 frames with the goal's";
    frames(1);
    EXPECT_EQ(gameState.phase, Title);
    EXPECT_EQ(gameState.playerScore, 7);
    EXPECT_EQ(gameState.computerScore, 3);
    EXPECT_EQ(gameState.cameraPitch, 1.0f);
    // The disk still lies where the last goal put it: this way into the title does not lay out the
    // start-up tableau. Scores and camera are reset only by the press that starts the next match.
    EXPECT_EQ(disk().z, -1.0f);
    simulateFrame(400, 300, InputLeftButton);
    EXPECT_EQ(gameState.playerScore, 0);
    EXPECT_EQ(gameState.computerScore, 0);
    EXPECT_EQ(gameState.cameraPitch, 0.52359867f);
}

TEST_F(MatchFlow, CameraSurvivesAGoalAndItsBanner)
{
    simulateFrame(400, 300, InputLeftButton);
    frames(50);
    // Four frames raise the pitch by 4 x 0.026179934 to about 0.628, well below its upper limit,
    // so the value that must survive is neither the default nor a clamped one.
    frames(4, 400, 300, InputUp | InputLeft);
    const float pitch = gameState.cameraPitch;
    const float distance = gameState.cameraDistance;
    EXPECT_GT(pitch, 0.52359867f);
    EXPECT_LT(distance, 4.6f);
    awardGoal(PlayerEnd);
    frames(50);
    EXPECT_EQ(gameState.phase, Play);
    EXPECT_EQ(gameState.cameraPitch, pitch);
    EXPECT_EQ(gameState.cameraDistance, distance);
}

struct CameraCase {
    float pitch, distance;
    int mask;
    float expectedPitch, expectedDistance;
};

// Each row is one frame. Pitch stays within 0.17453289 to 1.5533427 and distance within 3.0 to
// 5.5. Keys are applied and clamped one after the other, not summed: in the last row Left is
// stopped at 3.0 before Right adds 0.1, giving 3.1.
const CameraCase cameraCases[] = {
    {0.52359867f, 4.6f, InputUp, 0.52359867f + 0.026179934f, 4.6f},
    {1.54f, 4.6f, InputUp, 1.5533427f, 4.6f},
    {0.18f, 4.6f, InputDown, 0.17453289f, 4.6f},
    {1.55f, 4.6f, InputUp | InputDown, 1.5533427f - 0.026179934f, 4.6f},  // Up clamps first, then Down
    {0.52359867f, 3.05f, InputLeft, 0.52359867f, 3.0f},
    {0.52359867f, 5.45f, InputRight, 0.52359867f, 5.5f},
    {0.52359867f, 3.0f, InputLeft | InputRight, 0.52359867f, 3.1f},
};

TEST_F(MatchFlow, CameraKeysMoveAndClampInPlay)
{
    for (const CameraCase& c : cameraCases) {
        // Set again for each row, because the camera keys do nothing on the title screen where the
        // fixture starts.
        gameState.phase = Play;
        gameState.cameraPitch = c.pitch;
        gameState.cameraDistance = c.distance;
        simulateFrame(400, 300, c.mask);
        EXPECT_FLOAT_EQ(gameState.cameraPitch, c.expectedPitch) << c.mask;
        EXPECT_FLOAT_EQ(gameState.cameraDistance, c.expectedDistance) << c.mask;
    }
}

// Each pixel off the centre counts 0.005. The x axis is mirrored and the y axis is not: 10 pixels
// right give dx -0.05, and 20 pixels down give dz 0.1.
TEST_F(MatchFlow, MouseOffsetSetsThePlayersDisplacement)
{
    const struct {
        int x, y;
        float dx, dz;
    } moves[] = {
        {400, 300, 0, 0},
        {410, 300, -0.05f, 0},
        {400, 320, 0, 0.1f},
        {390, 250, 0.05f, -0.25f},
    };
    for (const auto& move : moves) {
        gameState.phase = Play;
        simulateFrame(move.x, move.y, 0);
        EXPECT_FLOAT_EQ(racket(PlayerRacket).dx, move.dx);
        EXPECT_FLOAT_EQ(racket(PlayerRacket).dz, move.dz);
        // If the cursor stayed where it was, the next reading would find the same offset again and
        // the racket would go on moving under a still mouse.
        EXPECT_EQ(scripted.cursorX, 400) << "re-centred after the frame";
        EXPECT_EQ(scripted.cursorY, 300);
    }
}

TEST_F(MatchFlow, KeyTestsReadBitSevenOfTwoFrames)
{
    scripted.keys[VK_ESCAPE] = 0x80;
    scripted.keys[VK_UP] = 0x7f;  // only bit 7 counts
    sampleKeyboard();
    EXPECT_TRUE(newlyPressed(VK_ESCAPE));
    EXPECT_TRUE(isHeld(VK_ESCAPE));
    EXPECT_FALSE(isHeld(VK_UP));
    // A second sample with the key unchanged makes the first one the previous frame, so the key is
    // still held but no longer new.
    sampleKeyboard();
    EXPECT_FALSE(newlyPressed(VK_ESCAPE));
    EXPECT_TRUE(isHeld(VK_ESCAPE));
    // Released and sampled first, so that the Escape in the simulated frame counts as a new press.
    scripted.keys[VK_ESCAPE] = 0;
    sampleKeyboard();
    EXPECT_FALSE(isHeld(VK_ESCAPE));
    EXPECT_TRUE(simulateFrame(400, 300, InputEscape)) << "escape is reported in any phase";
}

// The product speed x 300 is cut to a whole number before it is tested. 0.0366 gives 10.98, cut to
// 10, which is silent, while 0.0367 gives 11.01, cut to 11, which plays at 61. From 50 upwards the
// volume stays at 100.
TEST_F(MatchFlow, VolumeRule)
{
    const struct {
        float speed;
        int volume;
    } impacts[] = {
        {0.0f, 0}, {0.0366f, 0}, {0.0367f, 61}, {0.1f, 80}, {0.1667f, 100}, {0.17f, 100}, {0.9f, 100},
    };
    for (const auto& impact : impacts) {
        // Empties the list, so each speed is judged by its own sound alone.
        recordSounds();
        playImpact(impact.speed);
        if (impact.volume == 0) EXPECT_TRUE(soundRecorder.plays.empty()) << impact.speed;
        else EXPECT_EQ(soundRecorder.plays, (Plays{{SoundHit, impact.volume}})) << impact.speed;
    }
    soundLibrary = SoundLibrary{};
    playImpact(0.5f);  // no library: nothing happens, nothing breaks
    DSplay(SoundGoal, 100);
}

}  // namespace
