/*
 * Checks which byte strings waveChunksFit accepts as a wave file. The helpers build each file in
 * memory, chunks first and the RIFF header around them, and a chunk's claimed size is given apart
 * from its payload so that the two can disagree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tonebox/wave_check.h"

namespace {

// The brace list keeps zero bytes, which a C string would stop at: 16 becomes 10 00 00 00 in hex.
std::string le32(std::uint32_t v)
{
    return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
}

// Adds no pad byte after an odd payload; the LIST case brings its own, four bytes with a claim of
// three.
std::string chunk(const std::string& id, const std::string& payload, std::uint32_t claimed)
{
    return id + le32(claimed) + payload;
}

std::string wave(const std::string& chunks) { return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

const std::string format(16, '\x01');
const std::string samples(10, '\x00');

TEST(WaveCheck, ChunksMustLieInsideTheFile)
{
    // The payload claiming 0xfffffff0 bytes starts at offset 44; an end computed in 32 bits would
    // wrap to 28 and seem to lie inside the 54-byte file.
    const struct {
        const char* name;
        std::string bytes;
        bool fits;
    } cases[] = {
        {"plain", wave(chunk("fmt ", format, 16) + chunk("data", samples, 10)), true},
        {"extra chunk before data",
         wave(chunk("fmt ", format, 16) + chunk("LIST", std::string("abc\0", 4), 3) + chunk("data", samples, 10)),
         true},
        {"odd last chunk without its pad", wave(chunk("fmt ", format, 16) + chunk("data", "abc", 3)), true},
        {"data claims more than the file", wave(chunk("fmt ", format, 16) + chunk("data", samples, 0xfffffff0u)),
         false},
        {"data one byte short", wave(chunk("fmt ", format, 16) + chunk("data", samples, 11)), false},
        {"fmt claims more than the file", wave(chunk("fmt ", format, 0x7fffffffu)), false},
        {"no data chunk", wave(chunk("fmt ", format, 16)), false},
        {"no fmt chunk", wave(chunk("data", samples, 10)), false},
        {"not RIFF", "RIFX" + wave("").substr(4), false},
        {"not WAVE", "RIFF" + le32(4) + "AVI ", false},
        {"too short", "RIFF", false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(waveChunksFit(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.fits)
            << c.name;
}

}  // namespace
