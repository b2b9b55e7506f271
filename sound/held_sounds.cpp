// The hold on the sounds a networked match's ticks ask for (sound_effects.h):
// apart from the rest, so that a program with sound calls of its own (the
// shell's tests) can still take the match's rollback.
#include "sound/sound_effects.h"

bool soundsHeldBack = false;

void playHeldSound(int slot, int volume)
{
    if (soundLibrary.DSplay) soundLibrary.DSplay(slot, volume);
}
