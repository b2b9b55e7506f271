// The game's two sounds, synthesised: the same samples on every run (the
// only noise comes from our own linear congruential generator).
#pragma once
#include "tools/wave_file.h"

constexpr int SynthRate = 44100;

// data/kako.wav: the crisp click of a plastic racket on a plastic disk,
// 90 ms, mono.
WaveData synthesiseHit();
// data/kago.wav: the goal chime, two bright bell notes a fifth apart, 0.6 s,
// mono.
WaveData synthesiseGoal();
