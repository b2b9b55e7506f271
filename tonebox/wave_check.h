// A look at a WAV file before the mixer decodes it. SDL allocates whatever
// size a chunk header claims, so a 60-byte file could ask for gigabytes: a
// file whose chunks do not lie inside it is refused here.
#pragma once
#include <cstddef>
#include <string>

// "RIFF" <size> "WAVE", then chunks of a four-byte id and a little-endian
// size, each padded to an even length, every one within the file, with a
// "fmt " and a "data" chunk among them.
bool waveChunksFit(const unsigned char* bytes, std::size_t size);

// The whole file, at most `limit` bytes; false when it cannot be read or is
// larger.
bool readWholeFile(const char* path, std::size_t limit, std::string* bytes);
