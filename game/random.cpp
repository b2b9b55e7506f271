#include "game/random.h"

RandomGenerator randomGenerator;

namespace {

constexpr int TableSize = 31;
constexpr int Separation = 3;
constexpr int WarmUpDraws = 310;

}  // namespace

void seedRandom(unsigned seed)
{
    if (seed == 0) seed = 1;
    RandomGenerator& g = randomGenerator;
    // The seed is stored as a signed word, as the C library stores it; the
    // Park-Miller step is Schrage's form, which never overflows 32 bits for
    // a positive word and wraps like the library's for a negative one.
    int32_t word = static_cast<int32_t>(seed);
    g.table[0] = word;
    for (int i = 1; i < TableSize; ++i) {
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        g.table[i] = word;
    }
    g.front = Separation;
    g.rear = 0;
    for (int i = 0; i < WarmUpDraws; ++i) nextRandom();
}

int nextRandom()
{
    RandomGenerator& g = randomGenerator;
    const uint32_t sum = static_cast<uint32_t>(g.table[g.front]) + static_cast<uint32_t>(g.table[g.rear]);
    g.table[g.front] = static_cast<int32_t>(sum);
    g.front = (g.front + 1) % TableSize;
    g.rear = (g.rear + 1) % TableSize;
    // The lowest bit is the least random: dropped.
    return static_cast<int>(sum >> 1);
}
