/* tonebox: the game's sound library, loaded at run time by its bare name.
 * Seven C entry points; every one is safe to call in any order, with any
 * argument, with or without an audio device: a call that cannot do its work
 * does nothing and returns 0.
 */
#ifndef TONEBOX_H
#define TONEBOX_H

#ifdef __cplusplus
extern "C" {
#endif

#define TONEBOX_SLOTS 16
#define TONEBOX_VERSION 100 /* DSver: major * 100 + minor */

/* Opens audio output (44.1 kHz, a short buffer). `window` is not used on
 * this platform. Returns 1 when audio is open. */
int DSinit(void* window);
/* Loads a WAV file into a slot (0 to TONEBOX_SLOTS - 1), replacing what was
 * there. Returns 1 on success. */
int DSload(const char* path, int slot);
/* Plays a slot once on a free channel; volume 0 (silent) to 100 (loudest),
 * linear, clamped. Plays overlap. Returns 1 when a channel took it. */
int DSplay(int slot, int volume);
/* Stops everything, frees every slot and closes audio. Returns 1. */
int DSend(void);
/* Loads a WAV file into a slot for looped play with DSloopOPE. */
int DSloadL(const char* path, int slot);
/* operation 1 starts the slot looping (at full volume), 0 stops it. */
int DSloopOPE(int slot, int operation);
/* The library's version, TONEBOX_VERSION. */
int DSver(void);

#ifdef __cplusplus
}
#endif

#endif
