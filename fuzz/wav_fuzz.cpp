// libFuzzer target: the WAV loading path the sound library uses, SDL2_mixer's
// Mix_LoadWAV_RW, with audio opened on SDL's dummy driver. SDL and SDL2_mixer
// are not instrumented: this finds crashes and leaks, and what the
// sanitizers see of the library's memory use through malloc and free.
// SDL allocates what a chunk's header claims before reading it (gigabytes
// from a 60-byte file); scripts/fuzz.sh lets single allocations reach 8 GB
// for this target so that this known way is not reported as a fault.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20) return 0;
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
    if (!stream) return 0;
    // The stream is closed here rather than by the loader: SDL2_mixer 2.6
    // leaves it open on some inputs it does not recognise (a 72-byte leak
    // per failed load), which would hide every other finding.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
    SDL_RWclose(stream);
    if (chunk) Mix_FreeChunk(chunk);
    return 0;
}
