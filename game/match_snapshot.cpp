/*
 * Copies the match globals out and back, and hashes such a copy for comparison.
 */
#include "game/match_snapshot.h"

#include <cstring>

// Two scores and the phase make 3 words, the disk 4, the rackets 8, the last four fields 4: 19.
static_assert(sizeof(GameState) == 19 * 4, "GameState has padding: its hash would read undefined bytes");
static_assert(sizeof(RandomGenerator) == 33 * 4, "RandomGenerator has padding");

void saveMatch(MatchSnapshot& snapshot)
{
    snapshot.game = gameState;
    snapshot.random = randomGenerator;
}

void restoreMatch(const MatchSnapshot& snapshot)
{
    gameState = snapshot.game;
    randomGenerator = snapshot.random;
}

std::uint64_t hashMatch(const MatchSnapshot& snapshot)
{
    unsigned char bytes[sizeof snapshot.game + sizeof snapshot.random];
    std::memcpy(bytes, &snapshot.game, sizeof snapshot.game);
    std::memcpy(bytes + sizeof snapshot.game, &snapshot.random, sizeof snapshot.random);
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        // Bytes count here, not values: 0.0f and -0.0f in one field give different hashes.
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}
