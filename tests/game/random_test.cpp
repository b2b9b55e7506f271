#include "game/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The first draws of a few seeds, as glibc's rand gives them: the match's
// generator must give them on every C library, the browser's included.
TEST(Random, KnownSequences)
{
    const struct {
        unsigned seed;
        int first[3];
    } cases[] = {
        {1, {1804289383, 846930886, 1681692777}},
        {0, {1804289383, 846930886, 1681692777}},  // 0 is taken as 1
        {7, {1045618677, 1863967299, 1272579899}},
        {0xFFFFFFFFu, {254925627, 1205188300, 366127624}},
    };
    for (const auto& c : cases) {
        seedRandom(c.seed);
        for (int expected : c.first) EXPECT_EQ(nextRandom(), expected) << "seed " << c.seed;
    }
}

#ifdef __GLIBC__
// Long runs against the C library itself, over seeds that stress the
// seeding: small, a clock reading, the signed boundary and the top.
TEST(Random, SameAsGlibcRand)
{
    const unsigned seeds[] = {2, 12345, 1766218511u, 0x7FFFFFFFu, 0x80000000u, 4000000000u};
    for (unsigned seed : seeds) {
        std::srand(seed);
        seedRandom(seed);
        for (int i = 0; i < 100000; ++i) {
            const int expected = std::rand();
            ASSERT_EQ(nextRandom(), expected) << "seed " << seed << " draw " << i;
        }
    }
}
#endif
