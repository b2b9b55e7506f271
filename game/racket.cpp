#include "game/racket.h"

#include <cmath>

#include "game/game_state.h"
#include "game/portable_math.h"
#include "sound/sound_effects.h"

namespace {

constexpr float StepShare = 0.5f;
constexpr float AcrossLimit = 1.4f;
constexpr float AlongLimit = 2.18f;
constexpr float CentreGap = 0.2f;  // no racket centre within 0.2 of the centre line
// Compared as a double with the float distance, so that every distance up to
// and including the float 0.38 counts as contact.
constexpr double ContactDistance = 0.3800000101327896;
constexpr float PushOutDistance = 0.38f;
constexpr float ContactLoss = 0.95f;

// The angle of (p, q), x component first; 0 for the zero vector.
float angleOf(float p, float q) { return p == 0.0f && q == 0.0f ? 0.0f : portableAtan2f(p, q); }

}  // namespace

void stepRacket(int index)
{
    Racket& racket = gameState.rackets[index];
    Disk& disk = gameState.disk;

    const float x0 = racket.x;
    const float z0 = racket.z;
    racket.x = x0 + racket.dx * StepShare;
    racket.z = z0 + racket.dz * StepShare;

    if (racket.x > AcrossLimit) racket.x = AcrossLimit;
    if (racket.x < -AcrossLimit) racket.x = -AcrossLimit;
    if (racket.z > AlongLimit) racket.z = AlongLimit;
    if (racket.z < -AlongLimit) racket.z = -AlongLimit;
    if (index == PlayerRacket && racket.z < CentreGap) racket.z = CentreGap;
    if (index == ComputerRacket && racket.z > -CentreGap) racket.z = -CentreGap;

    const float apartX = racket.x - disk.x;
    const float apartZ = racket.z - disk.z;
    const float distance = sqrtf(apartX * apartX + apartZ * apartZ);
    if (!(distance < ContactDistance)) return;

    // Push the disk out along the line of centres; with coinciding centres
    // there is no line and it stays where it is.
    const float nx = disk.x - racket.x;
    const float nz = disk.z - racket.z;
    const float length = sqrtf(nx * nx + nz * nz);
    float ux = 0.0f;
    float uz = 0.0f;
    if (length != 0.0f) {
        ux = nx / length;
        uz = nz / length;
    }
    disk.x = racket.x + ux * PushOutDistance;
    disk.z = racket.z + uz * PushOutDistance;

    // The racket's velocity is what it really moved, after confinement.
    const float mx = racket.x - x0;
    const float mz = racket.z - z0;
    const float rx = disk.vx - mx;
    const float rz = disk.vz - mz;

    // Mirror the relative velocity at the tangent of the contact, then add
    // the racket's motion back. There is no approach test: a disk within
    // reach moving away is turned back too.
    const float incoming = angleOf(rx, rz);
    const float normal = angleOf(racket.x - disk.x, racket.z - disk.z);
    const float outgoing = normal - (incoming - normal);
    const float relativeSpeed = sqrtf(rx * rx + rz * rz);
    disk.vx = mx - relativeSpeed * portableSinf(outgoing);
    disk.vz = mz - relativeSpeed * portableCosf(outgoing);

    playImpact(relativeSpeed);

    disk.vx *= ContactLoss;
    disk.vz *= ContactLoss;
}
