#include "game/opponent.h"

#include <cmath>

#include "game/game_state.h"
#include "game/random.h"

namespace {

constexpr float GuardBandBack = -1.8f;
constexpr float GuardBandFront = -1.6f;
constexpr float ThreatLine = 0.7f;
constexpr float ThreatSpeed = 0.03f;
constexpr float SteerDamping = 0.9f;
constexpr float AttackClearance = 0.3f;
constexpr float DeepLine = -1.85f;
constexpr float CornerDepth = -2.15f;
constexpr float CornerWidth = 1.35f;

// -1 when the racket is to the -x side of the disk, +1 to the +x side, 0 level.
int sideOfDisk(const Racket& racket, const Disk& disk)
{
    if (racket.x < disk.x) return -1;
    if (racket.x > disk.x) return 1;
    return 0;
}

// The disk is on the player's half: hold the home band, stay central or
// follow a disk that comes fast.
void guard(Racket& racket, const Disk& disk)
{
    racket.dx = 0.0f;
    racket.dz = 0.0f;
    if (racket.z < GuardBandBack) racket.dz = 0.02f;
    if (racket.z > GuardBandFront) racket.dz = -0.02f;

    if (disk.z < ThreatLine && disk.vz < -ThreatSpeed) {
        int side = sideOfDisk(racket, disk);
        racket.dx = side < 0 ? 0.03f : side > 0 ? -0.03f : 0.0f;
    } else {
        racket.dx = racket.x < -0.25f ? 0.02f : racket.x > 0.25f ? -0.02f : 0.0f;
    }
}

void attack(Racket& racket, const Disk& disk)
{
    if (disk.x - 0.1f < racket.x && racket.x < disk.x + 0.1f) {
        racket.dz += 0.015f;
        if (racket.dz < 0.06f) racket.dz += 0.016f;
    } else if (disk.x - 0.25f < racket.x && racket.x < disk.x + 0.25f) {
        racket.dz += 0.012f;
        if (racket.dz < 0.05f) racket.dz += 0.01f;
    }

    // Toward -x the 0.008 brakes only a racket still moving toward +x faster
    // than 0.04; so the computer starts more slowly toward -x.
    int side = sideOfDisk(racket, disk);
    if (side < 0) {
        racket.dx += 0.006f;
        if (racket.dx < 0.04f) racket.dx += 0.008f;
        if (fabsf(racket.x - disk.x) > 0.3f) racket.dx += 0.004f;
    } else if (side > 0) {
        racket.dx -= 0.006f;
        if (racket.dx > 0.04f) racket.dx -= 0.008f;
        if (fabsf(racket.x - disk.x) > 0.3f) racket.dx -= 0.004f;
    }
}

void fallBackDeep(Racket& racket, const Disk& disk)
{
    racket.dz = -0.03f;
    int side = sideOfDisk(racket, disk);
    if (side < 0) racket.dx = 0.03f;
    if (side > 0) racket.dx = -0.03f;
}

void retreat(Racket& racket, const Disk& disk)
{
    racket.dz -= 0.008f;
    int side = sideOfDisk(racket, disk);
    if (side < 0) racket.dx -= 0.002f;
    if (side > 0) racket.dx += 0.002f;
    if (fabsf(racket.x - disk.x) < 0.2f) {
        if (side < 0) racket.dx = -0.04f;
        if (side > 0) racket.dx = 0.04f;
    }
}

// A racket stuck in a back corner is kicked out with random speeds; the
// first draw goes to dz, the second to dx.
void escapeCorner(Racket& racket)
{
    if (racket.z > CornerDepth) return;
    if (racket.x >= CornerWidth) {
        racket.dz = static_cast<float>(nextRandom() % 4) * 0.1f;
        racket.dx = static_cast<float>(nextRandom() % 4) * (-0.1f);
    }
    if (racket.x <= -CornerWidth) {
        racket.dz = static_cast<float>(nextRandom() % 4) * 0.1f;
        racket.dx = static_cast<float>(nextRandom() % 4) * 0.1f;
    }
}

}  // namespace

void steerComputer()
{
    Racket& racket = gameState.rackets[ComputerRacket];
    const Disk& disk = gameState.disk;

    if (disk.z > 0.0f) {
        guard(racket, disk);
        return;
    }

    racket.dx *= SteerDamping;
    racket.dz *= SteerDamping;

    if (disk.z - AttackClearance > racket.z) attack(racket, disk);
    else if (disk.z < DeepLine) fallBackDeep(racket, disk);
    else retreat(racket, disk);

    escapeCorner(racket);
}
