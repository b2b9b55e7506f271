/*
 * Keeps received messages in a ring of fixed slots, where `first` is the oldest and `count` how
 * many wait. Each function holds the lock for its whole body, so a pop never sees a slot half
 * written by a push on another thread.
 */
#include "net/relay_queue.h"

#include <cstring>

bool relayQueuePush(RelayQueue& queue, const char* subject, std::size_t subjectLength, const void* bytes,
                    std::size_t size)
{
    std::lock_guard<std::mutex> held(queue.lock);
    // The subject keeps its terminating zero inside the record.
    if (size > RelayMessageMax || subjectLength >= RelaySubjectMax || queue.count == RelayQueueSlots ||
        (size > 0 && bytes == nullptr) || subject == nullptr) {
        ++queue.dropped;
        return false;
    }
    // The free slot after the newest: with `first` 250 and `count` 10 it is (250 + 10) % 256 = 4,
    // wrapped past the end.
    RelayMessage& slot = queue.slots[(queue.first + queue.count) % RelayQueueSlots];
    std::memcpy(slot.subject, subject, subjectLength);
    slot.subject[subjectLength] = '\0';
    if (size > 0) std::memcpy(slot.bytes, bytes, size);
    slot.size = size;
    ++queue.count;
    return true;
}

bool relayQueuePop(RelayQueue& queue, RelayMessage& message)
{
    std::lock_guard<std::mutex> held(queue.lock);
    if (queue.count == 0) return false;
    const RelayMessage& slot = queue.slots[queue.first];
    // Only the used bytes are copied; the rest of the caller's record keeps what it held.
    std::memcpy(message.subject, slot.subject, std::strlen(slot.subject) + 1);
    std::memcpy(message.bytes, slot.bytes, slot.size);
    message.size = slot.size;
    queue.first = (queue.first + 1) % RelayQueueSlots;
    --queue.count;
    return true;
}

void relayQueueCountDropped(RelayQueue& queue)
{
    std::lock_guard<std::mutex> held(queue.lock);
    ++queue.dropped;
}

std::size_t relayQueueDropped(RelayQueue& queue)
{
    std::lock_guard<std::mutex> held(queue.lock);
    return queue.dropped;
}

void relayQueueClear(RelayQueue& queue)
{
    std::lock_guard<std::mutex> held(queue.lock);
    queue.first = 0;
    queue.count = 0;
    queue.dropped = 0;
}
