// A small random generator of our own for the soak runs, so that a seed
// gives the same input on every machine and C library.
#pragma once
#include <cstdint>

struct Lcg {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1));
    }
    float uniform(float low, float high)
    {
        return low + (high - low) * static_cast<float>(next() % 1000001u) / 1000000.0f;
    }
};
