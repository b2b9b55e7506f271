// The in-process relay (relay_scripted.h): the tests' stand-in for a NATS
// server and its clients.
#include "net/relay.h"
#include "net/relay_scripted.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One client's end of the relay. `lost` is apart from `open`: a lost connection refuses to publish
// or subscribe and gets no deliveries, but what already waits in `queue` can still be received.
// `dropped` counts only injected messages that were too large.
struct ScriptedConnection {
    bool open;
    bool lost;
    std::vector<std::string> subjects;
    std::deque<RelayMessage> queue;
    std::size_t dropped;
    std::size_t published;
};

struct InFlight {
    long due;
    long order;  // publication order, for a stable delivery among equals
    RelayMessage message;
};

struct ScriptedRelay {
    ScriptedConnection connections[RelayScriptedConnections];
    int current;
    bool refuseOpen;
    int delay, jitter, dropPercent;
    unsigned random;
    long clock;
    long published;
    std::vector<InFlight> inFlight;
};

ScriptedRelay relay;

// Deterministic numbers for the link's jitter and losses.
unsigned nextRandom()
{
    // The shift drops the lowest bits, which repeat after short periods in a generator of this
    // kind.
    relay.random = relay.random * 1103515245u + 12345u;
    return relay.random >> 8;
}

ScriptedConnection& current() { return relay.connections[relay.current]; }

bool subscribed(const ScriptedConnection& connection, const char* subject)
{
    // Subjects match by exact text only; wildcards are not expanded.
    for (const std::string& s : connection.subjects)
        if (s == subject) return true;
    return false;
}

// Who receives is settled here, at delivery, not at publication: a connection that subscribes
// while a message is in flight still gets it, and one closed or lost by then does not.
void deliver(const RelayMessage& message)
{
    for (ScriptedConnection& connection : relay.connections)
        if (connection.open && !connection.lost && subscribed(connection, message.subject))
            connection.queue.push_back(message);
}

void deliverDue()
{
    // The earliest due first; among equals, the order of publication.
    for (;;) {
        // The size stands for "none found yet". With the clock at 5, a message due at 4 goes
        // before one due at 5 even if it was published later.
        std::size_t best = relay.inFlight.size();
        for (std::size_t i = 0; i < relay.inFlight.size(); ++i) {
            const InFlight& f = relay.inFlight[i];
            if (f.due > relay.clock) continue;
            if (best == relay.inFlight.size() || f.due < relay.inFlight[best].due ||
                (f.due == relay.inFlight[best].due && f.order < relay.inFlight[best].order))
                best = i;
        }
        if (best == relay.inFlight.size()) return;
        // Copied out first, since the erase moves the later elements down over this one.
        RelayMessage message = relay.inFlight[best].message;
        relay.inFlight.erase(relay.inFlight.begin() + static_cast<long>(best));
        deliver(message);
    }
}

}  // namespace

void relayScriptedReset()
{
    for (ScriptedConnection& connection : relay.connections) connection = ScriptedConnection{};
    relay.current = 0;
    relay.refuseOpen = false;
    relay.delay = relay.jitter = relay.dropPercent = 0;
    relay.random = 1;
    relay.clock = 0;
    relay.published = 0;
    relay.inFlight.clear();
}

void relayScriptedUse(int connection) { relay.current = connection; }
void relayScriptedRefuseOpen(bool refuse) { relay.refuseOpen = refuse; }
// Marks the connection given, which need not be the current one.
void relayScriptedLoseConnection(int connection) { relay.connections[connection].lost = true; }

// Messages already in flight keep the due step they were given.
void relayScriptedSetLink(int delay, int jitter, int dropPercent, unsigned seed)
{
    relay.delay = delay;
    relay.jitter = jitter;
    relay.dropPercent = dropPercent;
    relay.random = seed;
}

void relayScriptedStep()
{
    // The clock moves first, so a message published with delay 1 and no jitter arrives at the very
    // next step.
    ++relay.clock;
    deliverDue();
}

// Goes round the link and the subscriptions: no delay, no loss, and no check that the connection
// is open or subscribed.
void relayScriptedInject(const char* subject, const void* bytes, std::size_t size)
{
    RelayMessage message{};
    std::snprintf(message.subject, sizeof message.subject, "%s", subject);
    if (size > RelayMessageMax) {
        ++current().dropped;
        return;
    }
    std::memcpy(message.bytes, bytes, size);
    message.size = size;
    current().queue.push_back(message);
}

std::size_t relayScriptedPublished() { return current().published; }

bool relayOpen(const char* address, char* error, std::size_t errorSize)
{
    if (relay.refuseOpen) {
        std::snprintf(error, errorSize, "cannot reach the relay at %s", address);
        return false;
    }
    // Starts from an empty record, so an earlier loss, its subjects and its counts do not carry
    // over.
    current() = ScriptedConnection{};
    current().open = true;
    return true;
}

bool relaySubscribe(const char* subject)
{
    if (!current().open || current().lost) return false;
    current().subjects.push_back(subject);
    return true;
}

bool relayPublish(const char* subject, const void* bytes, std::size_t size)
{
    if (!current().open || current().lost || size > RelayMessageMax) return false;
    if (std::strlen(subject) >= RelaySubjectMax) return false;
    // Counted before the loss is drawn, and a lost message still returns true: the sender cannot
    // tell. With dropPercent 30, remainders 0 to 29 are lost.
    ++current().published;
    if (relay.dropPercent > 0 && static_cast<int>(nextRandom() % 100u) < relay.dropPercent) return true;
    InFlight f{};
    // At clock 10 with delay 2 and jitter 3, the message falls due at a step from 12 to 15.
    f.due = relay.clock + relay.delay +
            (relay.jitter > 0 ? static_cast<long>(nextRandom() % static_cast<unsigned>(relay.jitter + 1)) : 0);
    f.order = relay.published++;
    std::snprintf(f.message.subject, sizeof f.message.subject, "%s", subject);
    std::memcpy(f.message.bytes, bytes, size);
    f.message.size = size;
    relay.inFlight.push_back(f);
    // A link with no delay delivers at once, as a local server nearly does.
    if (relay.delay == 0 && relay.jitter == 0) deliverDue();
    return true;
}

bool relayReceive(RelayMessage& message)
{
    ScriptedConnection& connection = current();
    if (connection.queue.empty()) return false;
    message = connection.queue.front();
    connection.queue.pop_front();
    return true;
}

bool relayConnected() { return current().open && !current().lost; }
std::size_t relayDropped() { return current().dropped; }

// Leaves the counts readable after the close, and messages this connection published that are
// still in flight go on to the others.
void relayClose()
{
    current().open = false;
    current().queue.clear();
    current().subjects.clear();
}
