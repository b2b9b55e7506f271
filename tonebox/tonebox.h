/* tonebox: the game's sound library, loaded at run time by its bare name.
 * Seven C entry points; every one is safe to call in any order, with any
 * argument, with or without an audio device: a call that cannot do its work
 * does nothing and returns 0. All calls come from one thread.
 *
 * Output: 16-bit signed stereo at 44.1 kHz, exactly (a raw capture of the
 * mix, for example SDL's disk audio driver, holds interleaved left/right
 * native-endian 16-bit samples), in buffers of TONEBOX_BUFFER_FRAMES frames
 * (5.8 ms; 46 ms in the browser) so that a play is heard within a few
 * milliseconds.
 */
#ifndef TONEBOX_H
#define TONEBOX_H

#ifdef __cplusplus
extern "C" {
#endif

#define TONEBOX_SLOTS 16         /* slots of DSload, and apart from them those of DSloadL */
#define TONEBOX_PLAY_CHANNELS 16 /* one-shot plays heard at once */
#define TONEBOX_FREQUENCY 44100
#define TONEBOX_CHANNELS 2
/* The buffer's length is the platform's (VANTAR_TONEBOX_BUFFER_FRAMES in its
 * source list, cmake/platform_<name>.cmake), 256 where it says nothing. */
#ifndef TONEBOX_BUFFER_FRAMES
#define TONEBOX_BUFFER_FRAMES 256
#endif
#define TONEBOX_VERSION 100 /* DSver: major * 100 + minor */

/* Opens audio output. `window` is not used on this platform. Returns 1 when
 * audio is open (also when it already was), 0 when there is no device. */
int DSinit(void* window);
/* Loads a WAV file into a slot (0 to TONEBOX_SLOTS - 1), replacing what was
 * there; a failed load (missing or broken file, null path) leaves the slot
 * empty. Needs DSinit first. Returns 1 on success. */
int DSload(const char* path, int slot);
/* Plays a DSload slot once on a free channel; volume 0 (silent) to 100
 * (loudest), linear, clamped. Plays overlap; with every channel busy the
 * oldest play is cut for the new one. A volume of 0 or less, an empty slot
 * or closed audio plays nothing and returns 0. Returns 1 when a channel took
 * it. */
int DSplay(int slot, int volume);
/* Stops everything, frees every slot and closes audio; DSinit may open it
 * again. Returns 1, also when nothing was open. */
int DSend(void);
/* Loads a WAV file for looped play into a slot (0 to TONEBOX_SLOTS - 1) of
 * the looped table, which is apart from DSload's. Returns 1 on success. */
int DSloadL(const char* path, int slot);
/* Looped slot `slot`: operation 1 starts it looping at full volume (a slot
 * already looping goes on), 0 stops it; any other operation does nothing.
 * Returns 1 when done. */
int DSloopOPE(int slot, int operation);
/* The library's version, TONEBOX_VERSION; answers also before DSinit. */
int DSver(void);

#ifdef __cplusplus
}
#endif

#endif
