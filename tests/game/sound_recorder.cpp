/*
 * Stands in for the sound library: recordSounds resets its entries and points DSplay at a function
 * that logs slot and volume.
 */
#include "tests/game/sound_recorder.h"

SoundRecorder soundRecorder;

namespace {

int recordPlay(int slot, int volume)
{
    soundRecorder.plays.emplace_back(slot, volume);
    return 1;
}

}  // namespace

void recordSounds()
{
    soundLibrary = SoundLibrary{};
    soundLibrary.DSplay = recordPlay;
    soundRecorder.plays.clear();
}
