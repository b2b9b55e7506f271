// The in-process relay's controls for the tests (relay_scripted.cpp): the
// process holds several connections, one of them the current one that the
// relay operations act on, so that two sessions can meet in one process.
// What is published on a subject is received by every connection
// subscribed to it, its own included (as NATS does), after a delay in the
// test's own ticks; messages can be lost, reordered or injected.
#pragma once
#include <cstddef>

constexpr int RelayScriptedConnections = 4;

// Forgets every connection, message and setting.
void relayScriptedReset();
// The connection relay* calls act on from now on.
void relayScriptedUse(int connection);
// relayOpen fails from now on, as with no server at the address.
void relayScriptedRefuseOpen(bool refuse);
// Ends the current connection as a lost server does: relayConnected() false.
void relayScriptedLoseConnection(int connection);
// A message published from now on is delivered `delay` steps later
// (relayScriptedStep), plus up to `jitter` more, which reorders them; each
// is lost with probability dropPercent / 100. The numbers are a fixed seed's.
void relayScriptedSetLink(int delay, int jitter, int dropPercent, unsigned seed);
// One step of the relay's clock: what is due reaches its subscribers.
void relayScriptedStep();
// Puts a message straight into the current connection's queue, as if it
// came from elsewhere on `subject`.
void relayScriptedInject(const char* subject, const void* bytes, std::size_t size);
// Messages published on the current connection so far.
std::size_t relayScriptedPublished();
