// The link to the relay in the browser, through nats.ws (the page's nats.js
// module) over the relay's WebSocket listener. A page cannot wait for a
// connection inside a call, so the page connects before it starts a
// networked match (web/index.html, Module.vantarRelay) and relayOpen takes
// that connection up; the subscriptions' deliveries come back through
// relayBrowserDeliver into the bounded queue relayReceive empties, between
// two animation frames, never inside a tick.
#include <emscripten.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "net/relay.h"
#include "net/relay_queue.h"

namespace {

RelayQueue queue;
// Where the page writes a delivered message before it calls
// relayBrowserDeliver; the page copies nothing larger than the record.
RelayMessage inbox;
bool opened = false;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE RelayMessage* relayBrowserInbox() { return &inbox; }

// A message of `size` bytes on a subject of `subjectLength` bytes, both in
// the inbox when they fit it; counted as dropped when they do not.
EMSCRIPTEN_KEEPALIVE void relayBrowserDeliver(int subjectLength, int size)
{
    if (subjectLength < 0 || size < 0) {
        relayQueueCountDropped(queue);
        return;
    }
    relayQueuePush(queue, inbox.subject, static_cast<std::size_t>(subjectLength), inbox.bytes,
                   static_cast<std::size_t>(size));
}

}  // extern "C"

namespace {

// The page's side is JavaScript, which a C++ layout would break.
// clang-format off
// 1 when the page holds a live connection to `address`; else 0 and the
// page's reason (its connection's error, or none made) in `error`.
EM_JS(int, pageRelayTake, (const char* address, char* error, int errorSize), {
    const relay = Module.vantarRelay;
    const wanted = UTF8ToString(address);
    if (relay && relay.address === wanted && !relay.lost) {
        relay.subscriptions = [];
        return 1;
    }
    const why = relay && relay.address === wanted && relay.error ? relay.error : "the page has not connected to it";
    stringToUTF8(why, error, errorSize);
    return 0;
});

EM_JS(int, pageRelaySubscribe, (const char* subject, int RelayMessageMax, int RelaySubjectMax), {
    const relay = Module.vantarRelay;
    if (!relay || relay.lost) return 0;
    const encoder = new TextEncoder();
    try {
        relay.subscriptions.push(relay.connection.subscribe(UTF8ToString(subject), {
            callback: (failure, message) => {
                if (failure) return;
                const inbox = Module._relayBrowserInbox();
                const subjectBytes = encoder.encode(message.subject);
                const bytes = message.data;
                // The record: the subject (its zero is written on the C
                // side), then the bytes.
                if (subjectBytes.length < RelaySubjectMax && bytes.length <= RelayMessageMax) {
                    HEAPU8.set(subjectBytes, inbox);
                    HEAPU8.set(bytes, inbox + RelaySubjectMax);
                }
                Module._relayBrowserDeliver(subjectBytes.length, bytes.length);
            },
        }));
        return 1;
    } catch (failure) {
        return 0;
    }
});

EM_JS(int, pageRelayPublish, (const char* subject, const void* bytes, int size), {
    const relay = Module.vantarRelay;
    if (!relay || relay.lost) return 0;
    try {
        relay.connection.publish(UTF8ToString(subject), HEAPU8.slice(bytes, bytes + size));
        return 1;
    } catch (failure) {
        return 0;
    }
});

EM_JS(int, pageRelayConnected, (), {
    const relay = Module.vantarRelay;
    return relay && !relay.lost ? 1 : 0;
});

// Closes after what was published has gone out; the page connects afresh
// for the next match.
EM_JS(void, pageRelayClose, (), {
    const relay = Module.vantarRelay;
    if (!relay) return;
    relay.lost = true;
    relay.connection.close().catch(() => {});
    Module.vantarRelay = undefined;
});
// clang-format on

}  // namespace

bool relayOpen(const char* address, char* error, std::size_t errorSize)
{
    relayClose();
    relayQueueClear(queue);
    char why[200] = {};
    // wss:// for a page served over https, through a relay with TLS.
    const bool plain = address && std::strncmp(address, "ws://", 5) == 0 && address[5] != '\0';
    const bool secure = address && std::strncmp(address, "wss://", 6) == 0 && address[6] != '\0';
    if (!plain && !secure) {
        if (error && errorSize > 0)
            std::snprintf(error, errorSize, "the relay's address '%.256s' is not ws://HOST:PORT",
                          address ? address : "");
        return false;
    }
    if (!pageRelayTake(address, why, sizeof why)) {
        if (error && errorSize > 0) std::snprintf(error, errorSize, "cannot reach the relay at %s: %s", address, why);
        return false;
    }
    opened = true;
    return true;
}

// The page writes the bytes right after the subject.
static_assert(offsetof(RelayMessage, bytes) == RelaySubjectMax);

bool relaySubscribe(const char* subject)
{
    return opened && subject && pageRelaySubscribe(subject, RelayMessageMax, RelaySubjectMax);
}

bool relayPublish(const char* subject, const void* bytes, std::size_t size)
{
    if (!opened || !subject || size > RelayMessageMax) return false;
    return pageRelayPublish(subject, bytes, static_cast<int>(size));
}

bool relayReceive(RelayMessage& message) { return relayQueuePop(queue, message); }

bool relayConnected() { return opened && pageRelayConnected(); }

std::size_t relayDropped() { return relayQueueDropped(queue); }

void relayClose()
{
    if (opened) pageRelayClose();
    opened = false;
}
