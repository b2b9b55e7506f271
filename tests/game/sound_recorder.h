// Records the sound library's DSplay calls, so tests see which sounds the
// game asks for without any library or device.
#pragma once
#include <utility>
#include <vector>

#include "sound/sound_effects.h"

struct SoundRecorder {
    std::vector<std::pair<int, int>> plays;  // (slot, volume), oldest first
};

extern SoundRecorder soundRecorder;

// Points the DSplay entry at the recorder and clears it.
void recordSounds();
