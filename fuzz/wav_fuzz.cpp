// libFuzzer target: the WAV loading path the sound library uses, our chunk
// check and then SDL2_mixer's Mix_LoadWAV_RW, with audio opened on SDL's
// dummy driver. SDL and SDL2_mixer are not instrumented: this finds crashes
// and leaks, and what the sanitizers see of the library's memory use through
// malloc and free. The chunk check keeps SDL from allocating what a chunk's
// header claims (gigabytes from a 60-byte file).
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tonebox/wave_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20) return 0;
    if (!waveChunksFit(data, size)) return 0;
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
