// One end of a link through the relay, for the tests that put the relay
// behind a delaying proxy or spread it over a cluster before two games use
// it: it speaks through net/relay.h as the game does.
//
//   relay_peer echo ADDRESS IN OUT         sends back on OUT what comes on IN
//   relay_peer probe ADDRESS OUT IN COUNT  one message a tick (20 ms) on OUT,
//                                          each awaited back on IN, whole
//                                          and in order; prints the round
//                                          trips' "rtt MIN MEDIAN MAX" in ms
//
// Each prints "ready" once subscribed, and "lost" and ends with status 3
// when the relay goes; a probe that sees a message missing, changed or out
// of order prints what and ends with status 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "net/relay.h"

namespace {

using Clock = std::chrono::steady_clock;

int lost()
{
    std::printf("lost\n");
    std::fflush(stdout);
    return 3;
}

int echo(const char* out)
{
    RelayMessage message;
    while (relayConnected()) {
        while (relayReceive(message))
            if (!relayPublish(out, message.bytes, message.size)) return lost();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return lost();
}

// Across a cluster the echo's subscription reaches the probe's server a
// moment after the echo says it is ready: one-byte greetings go until one
// comes back, and any late ones are passed over.
bool greeted(const char* out)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    RelayMessage message;
    while (Clock::now() < deadline && relayConnected()) {
        relayPublish(out, "g", 1);
        for (int i = 0; i < 100; ++i) {
            while (relayReceive(message))
                if (message.size == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return false;
}

int probe(const char* out, const char* in, int count)
{
    constexpr std::size_t Size = 64;
    if (!greeted(out)) {
        if (!relayConnected()) return lost();
        std::printf("no greeting came back\n");
        return 1;
    }
    std::vector<Clock::time_point> sent(static_cast<std::size_t>(count));
    std::vector<double> trips;
    int next = 0;
    int back = 0;
    auto due = Clock::now();
    const auto deadline = Clock::now() + std::chrono::seconds(30 + count / 25);
    RelayMessage message;
    while (back < count) {
        if (!relayConnected()) return lost();
        if (Clock::now() > deadline) {
            std::printf("only %d of %d messages came back\n", back, count);
            return 1;
        }
        if (next < count && Clock::now() >= due) {
            unsigned char bytes[Size];
            for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<unsigned char>(next * 31 + i);
            sent[static_cast<std::size_t>(next)] = Clock::now();
            if (!relayPublish(out, bytes, Size)) return lost();
            ++next;
            due += std::chrono::milliseconds(20);
        }
        while (relayReceive(message)) {
            if (message.size == 1) continue;
            const bool whole = message.size == Size && std::strcmp(message.subject, in) == 0;
            bool same = whole;
            for (std::size_t i = 0; same && i < Size; ++i)
                same = message.bytes[i] == static_cast<unsigned char>(back * 31 + i);
            if (!same) {
                std::printf("message %d came back changed or out of order (%zu bytes on %s)\n", back, message.size,
                            message.subject);
                return 1;
            }
            trips.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent[static_cast<std::size_t>(back)]).count());
            ++back;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::sort(trips.begin(), trips.end());
    std::printf("rtt %.2f %.2f %.2f\n", trips.front(), trips[trips.size() / 2], trips.back());
    std::printf("dropped %zu\n", relayDropped());
    return relayDropped() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool isEcho = argc == 5 && std::strcmp(argv[1], "echo") == 0;
    const bool isProbe = argc == 6 && std::strcmp(argv[1], "probe") == 0;
    if (!isEcho && !isProbe) {
        std::fprintf(stderr, "usage: relay_peer echo ADDRESS IN OUT | probe ADDRESS OUT IN COUNT\n");
        return 2;
    }
    char error[320];
    if (!relayOpen(argv[2], error, sizeof error)) {
        std::fprintf(stderr, "relay_peer: %s\n", error);
        return 2;
    }
    const char* in = isEcho ? argv[3] : argv[4];
    if (!relaySubscribe(in)) return lost();
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = isEcho ? echo(argv[4]) : probe(argv[3], in, std::atoi(argv[5]));
    relayClose();
    return status;
}
