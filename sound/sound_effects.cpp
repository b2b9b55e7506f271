#include "sound/sound_effects.h"

#include "platform/dynamic_library.h"

SoundLibrary soundLibrary;
void (*soundPlayListener)(int slot, int volume) = nullptr;

namespace {

const char* const SoundLibraryName = "tonebox.dll";
LibraryHandle preloaded = nullptr;

template <typename Entry>
void resolve(Entry*& entry, const char* name)
{
    entry = reinterpret_cast<Entry*>(getProcAddress(soundLibrary.handle, name));
}

}  // namespace

bool loadSoundLibrary()
{
    soundLibrary = SoundLibrary{};
    soundLibrary.handle = loadLibrary(SoundLibraryName);
    if (!soundLibrary.handle) return false;
    resolve(soundLibrary.DSinit, "DSinit");
    resolve(soundLibrary.DSend, "DSend");
    resolve(soundLibrary.DSload, "DSload");
    resolve(soundLibrary.DSloadL, "DSloadL");
    resolve(soundLibrary.DSplay, "DSplay");
    resolve(soundLibrary.DSloopOPE, "DSloopOPE");
    resolve(soundLibrary.DSver, "DSver");
    return true;
}

void preloadSoundLibrary()
{
    if (!preloaded) preloaded = loadLibrary(SoundLibraryName);
}

void freeSoundLibrary()
{
    // Audio is closed before the library goes, never by the library's own
    // unload handler: on Windows that runs under the loader lock, where
    // waiting for SDL's audio thread to end waits for ever (the thread's
    // exit needs the same lock).
    if (soundLibrary.DSend) soundLibrary.DSend();
    freeLibrary(soundLibrary.handle);
    soundLibrary = SoundLibrary{};
    freeLibrary(preloaded);
    preloaded = nullptr;
}

bool DSinit(std::uintptr_t window)
{
    const bool opened = soundLibrary.DSinit && soundLibrary.DSinit(reinterpret_cast<void*>(window)) != 0;
    return opened && soundLibrary.DSload;
}

bool DSload(const char* path, int slot) { return soundLibrary.DSload && soundLibrary.DSload(path, slot) != 0; }

void DSplay(int slot, int volume)
{
    if (soundPlayListener) soundPlayListener(slot, volume);
    if (!soundsHeldBack) playHeldSound(slot, volume);
}

void DSend()
{
    if (soundLibrary.DSend) soundLibrary.DSend();
}

void playImpact(float speed)
{
    const int n = static_cast<int>(speed * 300.0f);
    if (n > 50) DSplay(SoundHit, 100);
    else if (n > 10) DSplay(SoundHit, n + 50);
}
