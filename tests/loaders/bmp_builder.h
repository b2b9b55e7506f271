// Small BMP files made byte by byte, for the decoder tests.
#pragma once
#include <cstdint>
#include <vector>

struct BmpFixture {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows from the top
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;   // written after the 40-byte header
    std::vector<std::uint8_t> palette;  // four bytes an entry
    std::uint32_t paletteEntries = 0;   // the header's colours-used field
    std::vector<std::uint8_t> pixels;   // the rows as stored, padding included
};

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xffffu);
    put16(out, value >> 16);
}

inline std::vector<std::uint8_t> makeBmp(const BmpFixture& f)
{
    std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(f.masks.size()) + std::uint32_t(f.palette.size());
    std::vector<std::uint8_t> out{'B', 'M'};
    put32(out, offset + std::uint32_t(f.pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, std::uint32_t(f.width));
    put32(out, std::uint32_t(f.height));
    put16(out, 1);
    put16(out, f.bitsPerPixel);
    put32(out, f.compression);
    put32(out, std::uint32_t(f.pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, f.paletteEntries);
    put32(out, 0);
    for (std::uint32_t mask : f.masks) put32(out, mask);
    out.insert(out.end(), f.palette.begin(), f.palette.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}
