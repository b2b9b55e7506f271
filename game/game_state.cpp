/*
 * Carries one match through its phases by changing the shared gameState in place. advancePhase
 * runs once per frame: Title waits for a start press, the banner phases count phaseTimer down, and
 * Play takes the inputs and runs two simulation steps. When stepDisk reports a crossed goal line,
 * awardGoal scores it, lays out the next round and picks Goal or MatchOver.
 */
#include "game/game_state.h"

#include "game/controls.h"
#include "game/disk.h"
#include "game/opponent.h"
#include "game/racket.h"
#include "sound/sound_effects.h"

GameState gameState;

namespace {

constexpr float MatchCameraPitch = 0.52359867f;  // 30 degrees
constexpr float MatchCameraDistance = 4.6f;
constexpr float TitleCameraPitch = 0.17453289f;  // 10 degrees
constexpr float TitleCameraDistance = 3.0f;
constexpr std::int32_t BannerFrames = 50;
constexpr std::int32_t MatchOverFrames = 100;

}  // namespace

void startMatch()
{
    gameState.cameraPitch = MatchCameraPitch;
    gameState.cameraDistance = MatchCameraDistance;
    startRound(PlayerEnd);
    gameState.goalMouth = NoGoal;
    gameState.phase = Start;
    gameState.computerScore = 0;
    gameState.playerScore = 0;
    gameState.phaseTimer = BannerFrames;
}

void startRound(std::int32_t serveSide)
{
    gameState.rackets[PlayerRacket] = Racket{0.0f, 1.8f, 0.0f, 0.0f};
    gameState.rackets[ComputerRacket] = Racket{0.0f, -1.8f, 0.0f, 0.0f};
    // The side that conceded receives the serve, at rest on its own half.
    gameState.disk.x = 0.0f;
    gameState.disk.vx = 0.0f;
    gameState.disk.vz = 0.0f;
    // Any value but PlayerEnd serves to the computer's half. At 1.0 the disk lies 0.8 from the
    // racket at 1.8, beyond contact distance.
    gameState.disk.z = serveSide == PlayerEnd ? 1.0f : -1.0f;
}

void enterTitle()
{
    startMatch();
    gameState.phase = Title;
    gameState.rackets[PlayerRacket].x = 0.5f;
    gameState.disk.x = -0.3f;
    gameState.disk.z = 1.2f;
    gameState.cameraPitch = TitleCameraPitch;
    gameState.cameraDistance = TitleCameraDistance;
}

void awardGoal(GoalMouth end)
{
    DSplay(SoundGoal, 100);
    startRound(end);
    std::int32_t& scorer = end == PlayerEnd ? gameState.computerScore : gameState.playerScore;
    scorer += 1;
    // startRound leaves goalMouth alone; if it stayed set, stepDisk would creep the freshly served
    // disk on toward the goal line.
    gameState.goalMouth = NoGoal;
    if (scorer >= WinningScore) {
        gameState.phase = MatchOver;
        gameState.phaseTimer = MatchOverFrames;
    } else {
        gameState.phase = Goal;
        gameState.phaseTimer = BannerFrames;
    }
}

void advancePhase(const Controls& controls)
{
    switch (gameState.phase) {
    case Title:
        if (controls.titleStartPressed()) startMatch();
        break;
    case Start:
    case Goal:
        // From 50 the timer reaches 0 on the fiftieth frame; the first simulation step comes one
        // frame later.
        gameState.phaseTimer -= 1;
        if (gameState.phaseTimer <= 0) gameState.phase = Play;
        break;
    case Play:
        controls.applyPlayControls();
        if (!controls.farRacketPlayed) steerComputer();
        // Both steps always run; a goal is awarded in the step whose disk
        // crossed the line, and after a goal in the first, the second runs on
        // the fresh serve and changes nothing.
        for (int step = 0; step < 2; ++step) {
            // Rackets go first, so a velocity they give the disk is limited and travelled by
            // stepDisk in the same step.
            stepRacket(PlayerRacket);
            stepRacket(ComputerRacket);
            const GoalMouth crossed = stepDisk();
            if (crossed != NoGoal) awardGoal(crossed);
        }
        break;
    case MatchOver:
        gameState.phaseTimer -= 1;
        if (gameState.phaseTimer <= 0) gameState.phase = Title;
        break;
    }
}
