/*
 * Stores WaveData as 16-bit PCM behind a fixed 44-byte header and loads it back. The writer fills
 * the header in memory, then appends the samples; the reader takes in the whole file and checks it
 * against that same layout, so a WAV file with extra chunks is refused. Both go through the
 * little-endian helpers, which keeps the files independent of the machine's byte order.
 */
#include "tools/wave_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t HeaderBytes = 44;

void putU16(unsigned char* at, unsigned value)
{
    at[0] = value & 0xff;
    at[1] = (value >> 8) & 0xff;
}

void putU32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = (value >> (8 * i)) & 0xff;
}

unsigned getU16(const unsigned char* at) { return at[0] | (at[1] << 8); }

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot run into
// an int's sign bit.
std::uint32_t getU32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
           (std::uint32_t(at[3]) << 24);
}

}  // namespace

bool writeWaveFile(const std::string& path, const WaveData& wave)
{
    if (wave.channels < 1 || wave.sampleRate < 1) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(wave.samples.size() * 2);
    const unsigned blockAlign = 2 * wave.channels;
    unsigned char header[HeaderBytes];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 1000 samples make 2000 data bytes and a size of
    // 2036.
    putU32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putU32(header + 16, 16);
    putU16(header + 20, 1);  // PCM
    putU16(header + 22, wave.channels);
    putU32(header + 24, wave.sampleRate);
    putU32(header + 28, wave.sampleRate * blockAlign);
    putU16(header + 32, blockAlign);
    putU16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    putU32(header + 40, dataBytes);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(header, 1, HeaderBytes, file) == HeaderBytes;
    for (std::int16_t sample : wave.samples) {
        unsigned char bytes[2];
        putU16(bytes, static_cast<std::uint16_t>(sample));
        ok = ok && std::fwrite(bytes, 1, 2, file) == 2;
    }
    // fclose comes first so that the file is closed even after a failed write; it also reports
    // errors in flushing.
    return std::fclose(file) == 0 && ok;
}

bool readWaveFile(const std::string& path, WaveData& wave)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);

    if (bytes.size() < HeaderBytes) return false;
    const unsigned char* h = bytes.data();
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || std::memcmp(h + 36, "data", 4) != 0)
        return false;
    const unsigned channels = getU16(h + 22);
    if (getU32(h + 16) != 16 || getU16(h + 20) != 1 || getU16(h + 34) != 16 || channels < 1) return false;
    const std::uint32_t dataBytes = getU32(h + 40);
    // The data must be whole frames and fill the file exactly, so a cut-off file or trailing bytes
    // fail.
    if (dataBytes % (2 * channels) != 0 || dataBytes != bytes.size() - HeaderBytes) return false;

    // Changed only after every check, so a refused file leaves the caller's wave as it was.
    wave.sampleRate = static_cast<int>(getU32(h + 24));
    wave.channels = static_cast<int>(channels);
    wave.samples.resize(dataBytes / 2);
    for (std::size_t i = 0; i < wave.samples.size(); ++i)
        wave.samples[i] = static_cast<std::int16_t>(getU16(h + HeaderBytes + 2 * i));
    return true;
}
