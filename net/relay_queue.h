#pragma once
// What the relay has delivered and the game has not taken yet: a bounded
// queue filled by the transport (libnats' delivery thread, or the page's
// callbacks) and emptied by relayReceive on the game's thread. Both twins of
// net/relay.h keep their messages here, so that a message too large, a
// subject too long or a queue left full is dropped and counted the same way.
#include <cstddef>
#include <mutex>

#include "net/relay.h"

// Two and a half seconds of one message a tick from each side, with room for
// the hashes and hellos: a game that stops taking them loses the newest.
constexpr std::size_t RelayQueueSlots = 256;

struct RelayQueue {
    std::mutex lock;
    RelayMessage slots[RelayQueueSlots];
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t dropped = 0;
};

// Copies one message in; false (and counted) when it does not fit or the queue is full.
bool relayQueuePush(RelayQueue& queue, const char* subject, std::size_t subjectLength, const void* bytes,
                    std::size_t size);
bool relayQueuePop(RelayQueue& queue, RelayMessage& message);
// Counts a message the transport refused before it reached the queue.
void relayQueueCountDropped(RelayQueue& queue);
std::size_t relayQueueDropped(RelayQueue& queue);
// Empties the queue and its count, for the next connection.
void relayQueueClear(RelayQueue& queue);
