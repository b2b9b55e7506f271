// The match: one record shared by the simulation, the controls and the
// renderer, and the operations that set it up or change it as a whole.
#pragma once
#include <cstdint>

struct Controls;

enum GamePhase : std::int32_t {
    Title = 0,
    Start = 1,
    Play = 2,
    Goal = 3,
    MatchOver = 4,
};

// Which goal mouth the disk has entered.
enum GoalMouth : std::int32_t {
    NoGoal = 0,
    PlayerEnd = 1,    // the +z end, nearer the camera: the computer scores here
    ComputerEnd = 2,  // the -z end: the player scores here
};

// Velocity in table units per simulation step.
struct Disk {
    float x, z;
    float vx, vz;
};

// dx, dz: the displacement asked for this frame; each of the frame's two
// simulation steps applies half of it.
struct Racket {
    float x, z;
    float dx, dz;
};

constexpr int PlayerRacket = 0;
constexpr int ComputerRacket = 1;
constexpr int WinningScore = 7;

struct GameState {
    std::int32_t playerScore;
    std::int32_t computerScore;
    GamePhase phase;
    Disk disk;
    Racket rackets[2];
    GoalMouth goalMouth;
    float cameraPitch;        // radians above the table plane
    std::int32_t phaseTimer;  // frames left in Start, Goal and MatchOver
    float cameraDistance;     // table units from the table centre
};

// The one match of the run, all zero at load.
extern GameState gameState;

void startMatch();
void startRound(std::int32_t serveSide);
void enterTitle();
void awardGoal(GoalMouth end);
// The phase step, once per frame; `controls` are the player's (Title, Play).
void advancePhase(const Controls& controls);
