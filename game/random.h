// The match's random numbers: the corner escape's draws. The generator is our
// own so that a seed means the same match on every C library; it gives the
// very sequence glibc's srand/rand give (the additive feedback generator
// x[i] = x[i-3] + x[i-31] over 32-bit words, seeded by the Park-Miller
// multiplier 16807 and run 310 steps before the first draw), so seeds,
// traces and journals made with the C library's rand keep their meaning.
#pragma once
#include <cstdint>

constexpr int RandomMax = 2147483647;

struct RandomGenerator {
    int32_t table[31];  // the last 31 words, as a ring
    int front;          // the word the next draw adds into
    int rear;           // the word it adds, three places behind front
};

extern RandomGenerator randomGenerator;

// srand: seed 0 is taken as 1, as glibc does.
void seedRandom(unsigned seed);
// rand: 0 to RandomMax.
int nextRandom();
