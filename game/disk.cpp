#include "game/disk.h"

#include <cmath>

#include "sound/sound_effects.h"

namespace {

constexpr float TopSpeed = 0.324f;
constexpr float Friction = 0.978f;
// One float step above the float nearest 1.42: the disk may rest exactly on
// 1.42f without touching the wall.
constexpr float SideWall = 1.4200001f;
constexpr float EndWall = 2.2f;
constexpr float GoalMouthHalfWidth = 0.43f;
constexpr float GoalCreep = 0.01f;
// One float step below the float nearest 2.42.
constexpr float GoalLine = 2.4199998f;
constexpr float Rebound = 0.9f;

float speedOf(const Disk& disk) { return sqrtf(disk.vx * disk.vx + disk.vz * disk.vz); }

}  // namespace

GoalMouth stepDisk()
{
    Disk& disk = gameState.disk;

    float speed = speedOf(disk);
    if (speed > TopSpeed) {
        float scale = TopSpeed / speed;
        disk.vx *= scale;
        disk.vz *= scale;
    }

    disk.x += disk.vx;
    disk.z += disk.vz;

    // Friction after the move: a velocity a racket gave is travelled in full.
    disk.vx *= Friction;
    disk.vz *= Friction;

    if (-GoalMouthHalfWidth <= disk.x && disk.x <= GoalMouthHalfWidth) {
        if (disk.z > EndWall) gameState.goalMouth = PlayerEnd;
        if (disk.z < -EndWall) gameState.goalMouth = ComputerEnd;
    }

    // A disk in a goal mouth creeps over the line and meets no wall.
    if (gameState.goalMouth == PlayerEnd) {
        disk.z += GoalCreep;
        return disk.z > GoalLine ? PlayerEnd : NoGoal;
    }
    if (gameState.goalMouth == ComputerEnd) {
        disk.z -= GoalCreep;
        return disk.z < -GoalLine ? ComputerEnd : NoGoal;
    }

    // The overshoot past a wall is dropped, not mirrored.
    if (disk.x > SideWall || disk.x < -SideWall) {
        playImpact(speedOf(disk));
        disk.x = disk.x > SideWall ? SideWall : -SideWall;
        disk.vx = -disk.vx * Rebound;
        disk.vz = disk.vz * Rebound;
    }
    if (disk.z > EndWall || disk.z < -EndWall) {
        playImpact(speedOf(disk));
        disk.z = disk.z > EndWall ? EndWall : -EndWall;
        disk.vz = -disk.vz * Rebound;
        disk.vx = disk.vx * Rebound;
    }
    return NoGoal;
}
