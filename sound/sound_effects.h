// The game's two sound effects, played through the run-time loaded sound
// library. Every call is safe when the library or an entry point is missing:
// it then does nothing.
#pragma once
#include <cstdint>

enum SoundSlot : int {
    SoundHit = 0,   // racket and wall contacts
    SoundGoal = 1,  // goals
};

// The library's entry points, resolved by loadSoundLibrary; null until then
// and for any name the library lacks.
struct SoundLibrary {
    void* handle;
    int (*DSinit)(void* window);
    int (*DSload)(const char* path, int slot);
    int (*DSloadL)(const char* path, int slot);
    int (*DSplay)(int slot, int volume);
    int (*DSloopOPE)(int slot, int operation);
    int (*DSend)();
    int (*DSver)();
};

extern SoundLibrary soundLibrary;

// Loads "tonebox.dll" (libtonebox.so beside the executable) and resolves the
// seven names. Returns false, resolving nothing, when it cannot be loaded.
bool loadSoundLibrary();
// Loads the same library ahead of loadSoundLibrary, from another thread if
// need be, so that the later load finds it mapped. freeSoundLibrary lets go
// of both loads.
void preloadSoundLibrary();
void freeSoundLibrary();

// The calls the game makes; each does nothing when its entry point is
// missing. DSinit is true when the library opened its sound and can load
// wave files (a DSload that fails then failed on the file), DSload when it
// took the wave file.
bool DSinit(std::uintptr_t window);
bool DSload(const char* path, int slot);
void DSplay(int slot, int volume);
void DSend();

// Told of every DSplay call the game makes, whether or not a library plays
// it: the traces of vantar-sim and of the game write them down. Null: nobody.
extern void (*soundPlayListener)(int slot, int volume);
// While set, DSplay only tells the listener: a networked match chooses
// itself which of a tick's sounds are heard, so that a tick run again after
// a rollback is not heard twice. playHeldSound then plays one.
extern bool soundsHeldBack;
void playHeldSound(int slot, int volume);

// The impact sound for a contact at `speed` table units per step: silent
// for slow contacts, louder for harder ones.
void playImpact(float speed);
