// libtonebox.so on SDL2_mixer. One record holds everything the library owns;
// every entry point checks it first, so any call in any order is harmless.
//
// Channels: the first TONEBOX_SLOTS mixer channels are reserved, one per
// looped slot (looped slot s plays on channel s); the next
// TONEBOX_PLAY_CHANNELS, tagged PlayGroup, take the one-shot plays. When they
// are all busy the oldest play gives way, so the newest impact is always
// heard.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#pragma GCC visibility push(default)
#include "tonebox/tonebox.h"
#pragma GCC visibility pop
#include "tonebox/wave_check.h"

namespace {

constexpr int PlayGroup = 1;
// The game's sounds are well under a second; nothing near this size is one.
constexpr std::size_t LargestWaveFile = 32u << 20;
constexpr int FirstPlayChannel = TONEBOX_SLOTS;
constexpr int ChannelCount = TONEBOX_SLOTS + TONEBOX_PLAY_CHANNELS;

struct Tonebox {
    bool audioSubsystem;  // our own SDL_InitSubSystem(SDL_INIT_AUDIO) is held
    bool audioOpen;       // Mix_OpenAudioDevice succeeded
    Mix_Chunk* slots[TONEBOX_SLOTS];
    Mix_Chunk* loopSlots[TONEBOX_SLOTS];
    // Order of the last start on each play channel. Mix_GroupOldest goes by
    // SDL's millisecond clock and, among plays of the same millisecond,
    // picks the newest: a burst of contacts would cut its own latest play.
    unsigned long long startOrder[TONEBOX_PLAY_CHANNELS];
    unsigned long long starts;
};

Tonebox tonebox;

bool validSlot(int slot) { return slot >= 0 && slot < TONEBOX_SLOTS; }

int clampVolume(int volume)
{
    if (volume < 0) return 0;
    if (volume > 100) return 100;
    return volume;
}

// Loads into one of the two slot tables. A failed load leaves the slot
// empty, never holding the previous sound.
int loadInto(Mix_Chunk** table, const char* path, int slot)
{
    if (!tonebox.audioOpen || !validSlot(slot)) return 0;
    if (table[slot]) {
        // Mix_FreeChunk halts every channel still playing the chunk.
        Mix_FreeChunk(table[slot]);
        table[slot] = nullptr;
    }
    std::string bytes;
    if (!readWholeFile(path, LargestWaveFile, &bytes)) return 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!waveChunksFit(data, bytes.size())) return 0;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) return 0;
    // Closed here rather than by the mixer, which leaves the stream open on
    // some inputs it does not recognise.
    table[slot] = Mix_LoadWAV_RW(stream, 0);
    SDL_RWclose(stream);
    return table[slot] ? 1 : 0;
}

// The play channel started longest ago.
int oldestPlayChannel()
{
    int oldest = 0;
    for (int i = 1; i < TONEBOX_PLAY_CHANNELS; ++i)
        if (tonebox.startOrder[i] < tonebox.startOrder[oldest]) oldest = i;
    return FirstPlayChannel + oldest;
}

void freeTable(Mix_Chunk** table)
{
    for (int slot = 0; slot < TONEBOX_SLOTS; ++slot) {
        if (table[slot]) Mix_FreeChunk(table[slot]);
        table[slot] = nullptr;
    }
}

void closeEverything()
{
    if (tonebox.audioOpen) {
        Mix_HaltChannel(-1);
        freeTable(tonebox.slots);
        freeTable(tonebox.loopSlots);
        Mix_CloseAudio();
        tonebox.audioOpen = false;
    }
    if (tonebox.audioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        tonebox.audioSubsystem = false;
    }
}

// Unloading the library with audio still open would leave SDL's audio
// thread calling into a mixer that is about to go away with us.
__attribute__((destructor)) void closeOnUnload() { closeEverything(); }

}  // namespace

extern "C" {

int DSinit(void* /*window*/)
{
    if (tonebox.audioOpen) return 1;
    // Audio only: the game owns SDL's video subsystem and SDL counts each
    // subsystem's users, so our SDL_QuitSubSystem leaves video alone.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    tonebox.audioSubsystem = true;
    // Exactly the asked format (no allowed changes): SDL converts to the
    // device, and a raw capture of the output is S16 stereo 44.1 kHz.
    if (Mix_OpenAudioDevice(TONEBOX_FREQUENCY, AUDIO_S16SYS, TONEBOX_CHANNELS, TONEBOX_BUFFER_FRAMES, nullptr, 0) !=
        0) {
        closeEverything();
        return 0;
    }
    tonebox.audioOpen = true;
    Mix_AllocateChannels(ChannelCount);
    Mix_ReserveChannels(TONEBOX_SLOTS);
    Mix_GroupChannels(FirstPlayChannel, ChannelCount - 1, PlayGroup);
    return 1;
}

int DSload(const char* path, int slot) { return loadInto(tonebox.slots, path, slot); }

int DSplay(int slot, int volume)
{
    if (!tonebox.audioOpen || !validSlot(slot) || !tonebox.slots[slot]) return 0;
    const int level = clampVolume(volume);
    if (level == 0) return 0;
    int channel = Mix_GroupAvailable(PlayGroup);
    if (channel < 0) channel = oldestPlayChannel();
    // Halted first, so that the new volume never touches the play it
    // replaces.
    Mix_HaltChannel(channel);
    Mix_Volume(channel, level * MIX_MAX_VOLUME / 100);
    if (Mix_PlayChannel(channel, tonebox.slots[slot], 0) < 0) return 0;
    tonebox.startOrder[channel - FirstPlayChannel] = ++tonebox.starts;
    return 1;
}

int DSend(void)
{
    closeEverything();
    return 1;
}

int DSloadL(const char* path, int slot) { return loadInto(tonebox.loopSlots, path, slot); }

int DSloopOPE(int slot, int operation)
{
    if (!tonebox.audioOpen || !validSlot(slot)) return 0;
    const int channel = slot;
    if (operation == 0) {
        Mix_HaltChannel(channel);
        return 1;
    }
    if (operation != 1 || !tonebox.loopSlots[slot]) return 0;
    if (Mix_Playing(channel)) return 1;
    Mix_Volume(channel, MIX_MAX_VOLUME);
    return Mix_PlayChannel(channel, tonebox.loopSlots[slot], -1) >= 0 ? 1 : 0;
}

int DSver(void) { return TONEBOX_VERSION; }

}  // extern "C"
