// The link to the relay through the NATS C client (libnats): one connection,
// messages published as soon as they are handed over, and whatever the
// subscriptions deliver copied into the bounded queue that relayReceive
// empties on the game's thread.
#include <nats/nats.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/relay.h"
#include "net/relay_queue.h"

namespace {

// A relay that is not there answers a connection at once; one behind a
// network that swallows packets gets this long before the game says so.
constexpr int64_t ConnectTimeoutMs = 2000;
// A connection that went quiet without closing (a cable pulled, a relay
// frozen): the client asks the relay every half second and gives up after
// two questions unanswered, within the two seconds the other player may wait.
constexpr int64_t PingIntervalMs = 500;
constexpr int MaxPingsOut = 2;
// The subjects of one match: the room's and the player's own.
constexpr int MaxSubscriptions = 8;
constexpr std::size_t AddressMax = 256;

struct NatsRelay {
    natsOptions* options = nullptr;
    natsConnection* connection = nullptr;
    natsSubscription* subscriptions[MaxSubscriptions] = {};
    int subscriptionCount = 0;
    std::atomic<bool> connected{false};
    RelayQueue queue;
};

NatsRelay relay;

void onMessage(natsConnection*, natsSubscription*, natsMsg* message, void*)
{
    const char* subject = natsMsg_GetSubject(message);
    relayQueuePush(relay.queue, subject, subject ? std::strlen(subject) : 0, natsMsg_GetData(message),
                   static_cast<std::size_t>(natsMsg_GetDataLength(message)));
    natsMsg_Destroy(message);
}

// Reconnecting is off: what the other side published while the link was
// down is gone, so a match cannot go on over a link that came back, and the
// first loss is the end of it.
void onLost(natsConnection*, void*) { relay.connected = false; }

// A subscription that could not keep up (the library's own pending limit)
// has lost messages: they count as dropped.
void onError(natsConnection*, natsSubscription*, natsStatus status, void*)
{
    if (status == NATS_SLOW_CONSUMER) relayQueueCountDropped(relay.queue);
}

void tell(char* error, std::size_t errorSize, const char* format, ...)
{
    if (!error || errorSize == 0) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(error, errorSize, format, arguments);
    va_end(arguments);
}

// Why a connection failed, in a player's words; the library's own text
// without the source file and line it begins with.
const char* whyNotConnected(natsStatus status)
{
    if (status == NATS_NO_SERVER) return "no NATS server answers there";
    if (status == NATS_TIMEOUT) return "no answer within 2 s";
    const char* why = nats_GetLastError(nullptr);
    if (!why || !*why) return natsStatus_GetText(status);
    const char* after = why[0] == '(' ? std::strstr(why, "): ") : nullptr;
    return after ? after + 3 : why;
}

bool configure(natsOptions* options, const char* address)
{
    return natsOptions_SetURL(options, address) == NATS_OK &&
           natsOptions_SetTimeout(options, ConnectTimeoutMs) == NATS_OK &&
           natsOptions_SetAllowReconnect(options, false) == NATS_OK &&
           natsOptions_SetPingInterval(options, PingIntervalMs) == NATS_OK &&
           natsOptions_SetMaxPingsOut(options, MaxPingsOut) == NATS_OK &&
           // An input goes out at once rather than with the next flush:
           // a third of the round trip through a local relay.
           natsOptions_SetSendAsap(options, true) == NATS_OK &&
           natsOptions_SetDisconnectedCB(options, onLost, nullptr) == NATS_OK &&
           natsOptions_SetClosedCB(options, onLost, nullptr) == NATS_OK &&
           natsOptions_SetErrorHandler(options, onError, nullptr) == NATS_OK;
}

}  // namespace

bool relayOpen(const char* address, char* error, std::size_t errorSize)
{
    relayClose();
    if (!address || std::strncmp(address, "nats://", 7) != 0 || address[7] == '\0' ||
        std::strlen(address) > AddressMax) {
        tell(error, errorSize, "the relay's address '%.256s' is not nats://HOST:PORT", address ? address : "");
        return false;
    }
    relayQueueClear(relay.queue);
    if (natsOptions_Create(&relay.options) != NATS_OK || !configure(relay.options, address)) {
        tell(error, errorSize, "cannot use the relay's address %s: %s", address, whyNotConnected(NATS_ERR));
        relayClose();
        return false;
    }
    // Set before the connection exists, so that a loss the library reports
    // while the call returns is not overwritten.
    relay.connected = true;
    const natsStatus status = natsConnection_Connect(&relay.connection, relay.options);
    if (status != NATS_OK) {
        tell(error, errorSize, "cannot reach the relay at %s: %s", address, whyNotConnected(status));
        relayClose();
        return false;
    }
    return true;
}

bool relaySubscribe(const char* subject)
{
    if (!relay.connection || !subject || relay.subscriptionCount == MaxSubscriptions) return false;
    natsSubscription* subscription = nullptr;
    if (natsConnection_Subscribe(&subscription, relay.connection, subject, onMessage, nullptr) != NATS_OK) return false;
    relay.subscriptions[relay.subscriptionCount++] = subscription;
    // The relay knows of the subscription before anything is published to it.
    return natsConnection_FlushTimeout(relay.connection, ConnectTimeoutMs) == NATS_OK;
}

bool relayPublish(const char* subject, const void* bytes, std::size_t size)
{
    if (!relay.connection || !relay.connected || !subject || size > RelayMessageMax) return false;
    return natsConnection_Publish(relay.connection, subject, bytes, static_cast<int>(size)) == NATS_OK;
}

bool relayReceive(RelayMessage& message) { return relayQueuePop(relay.queue, message); }

bool relayConnected() { return relay.connection && relay.connected; }

std::size_t relayDropped() { return relayQueueDropped(relay.queue); }

void relayClose()
{
    if (relay.connection) {
        // The last message (a goodbye) reaches the relay before the socket goes.
        if (relay.connected) natsConnection_FlushTimeout(relay.connection, 500);
        // Closed first, so that no delivery runs while its subscription goes.
        natsConnection_Close(relay.connection);
        for (int i = 0; i < relay.subscriptionCount; ++i) natsSubscription_Destroy(relay.subscriptions[i]);
        natsConnection_Destroy(relay.connection);
    }
    relay.subscriptionCount = 0;
    relay.connection = nullptr;
    relay.connected = false;
    if (relay.options) {
        natsOptions_Destroy(relay.options);
        relay.options = nullptr;
        // The library's threads end with it: nothing of it outlives the
        // match, and a later open starts it afresh.
        nats_CloseAndWait(1000);
    }
}
