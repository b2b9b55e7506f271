// 16-bit PCM WAV files in the plain 44-byte layout (RIFF, "fmt " of 16
// bytes, "data"), the only layout our tools write and read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WaveData {
    int sampleRate;
    int channels;
    std::vector<std::int16_t> samples;  // interleaved when channels > 1
};

// Writes little-endian 16-bit PCM. Returns false when the file cannot be
// written.
bool writeWaveFile(const std::string& path, const WaveData& wave);
// Reads a file that writeWaveFile could have written; false for anything
// else (other layouts, other sample sizes, a short or oversized data chunk).
bool readWaveFile(const std::string& path, WaveData& wave);
