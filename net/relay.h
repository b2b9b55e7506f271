// The link to the relay: one connection per process to a NATS server, over
// which the two games of a networked match exchange their messages. A twin
// per platform (cmake/platform_<name>.cmake, VANTAR_RELAY_SOURCES): the NATS
// C client on Linux and Windows, nats.ws in the browser, and an in-process
// relay for the tests. Messages are bytes here; what they mean is the
// session's (net_session.h).
#pragma once
#include <cstddef>

// The largest message either side sends or accepts (the relay's max_payload stays above it).
constexpr std::size_t RelayMessageMax = 512;
constexpr std::size_t RelaySubjectMax = 96;

struct RelayMessage {
    char subject[RelaySubjectMax];
    unsigned char bytes[RelayMessageMax];
    std::size_t size;
};

// Connects to "nats://HOST:PORT" (native) or "ws://HOST:PORT" (browser). On failure writes one line for the user into
// error, naming the address.
bool relayOpen(const char* address, char* error, std::size_t errorSize);
bool relaySubscribe(const char* subject);
bool relayPublish(const char* subject, const void* bytes, std::size_t size);
// The oldest message received and not yet taken; never blocks; false when none waits. Larger ones are dropped and
// counted.
bool relayReceive(RelayMessage& message);
// After a successful open: false once the connection to the relay is lost for good.
bool relayConnected();
std::size_t relayDropped();
void relayClose();
