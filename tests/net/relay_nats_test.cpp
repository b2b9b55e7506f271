// The NATS twin of the relay link against a real nats-server of the test's
// own: what goes through, what is dropped and counted, and how a relay that
// is gone, frozen or never there shows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/relay.h"
#include "net/relay_queue.h"
#include "tests/net/nats_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls until `done` holds or the deadline passes; the seconds it took, or -1.
template <typename Done>
double waitFor(Done done, double seconds)
{
    const auto start = Clock::now();
    while (true) {
        // The condition is tested before the time, so it runs at least once. It is not called
        // again after it holds, which matters for callers whose condition takes a message off the
        // queue.
        if (done()) return std::chrono::duration<double>(Clock::now() - start).count();
        if (Clock::now() - start > std::chrono::duration<double>(seconds)) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Another client of the relay, speaking NATS's text protocol itself, so
// that it can send what the game never would.
struct RawClient {
    // The value -1 means not opened, and TearDown closes only a socket of 0 or above.
    int socket = -1;
};

bool rawConnect(RawClient& client, int port)
{
    // The socket is stored before connecting, so TearDown closes it even when the connection
    // fails.
    client.socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client.socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    // With verbose off the server does not answer each command with +OK. The INFO line it sends on
    // connecting stays unread here and is passed over by the search for PONG in rawPublish.
    const std::string hello = "CONNECT {\"verbose\":false,\"pedantic\":false}\r\n";
    return send(client.socket, hello.data(), hello.size(), 0) == static_cast<ssize_t>(hello.size());
}

// Publishes and waits for the relay's answer to a PING, so that the relay
// has passed the message on before the test looks.
bool rawPublish(RawClient& client, const std::string& subject, const std::string& bytes)
{
    // The payload's size goes before it, so it may hold any bytes. An empty one gives "PUB
    // vantar.wild.d 0", an empty line and then the PING.
    const std::string command = "PUB " + subject + " " + std::to_string(bytes.size()) + "\r\n" + bytes + "\r\nPING\r\n";
    if (send(client.socket, command.data(), command.size(), 0) != static_cast<ssize_t>(command.size())) return false;
    std::string answer;
    char chunk[512];
    // The answer is gathered over several reads because PONG may arrive split between two. A
    // closed or failed connection ends the loop with false.
    while (answer.find("PONG") == std::string::npos) {
        const ssize_t got = recv(client.socket, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

class RelayNats : public ::testing::Test {
protected:
    // When this ASSERT fails, gtest skips the test's body but still runs TearDown, which cleans up
    // what was started.
    void SetUp() override { ASSERT_TRUE(startNatsServer(server)) << "nats-server did not start"; }
    void TearDown() override
    {
        relayClose();
        if (raw.socket >= 0) close(raw.socket);
        // SIGKILL also ends a server that a test has frozen. SIGTERM would stay pending there, and
        // the wait inside stopNatsServer would not return.
        stopNatsServer(server, SIGKILL);
    }
    // A failed ASSERT in a helper leaves only the helper, so the tests follow this call with an
    // ASSERT of their own on the subscription.
    void open()
    {
        char error[256] = {};
        ASSERT_TRUE(relayOpen(server.address.c_str(), error, sizeof error)) << error;
    }
    NatsServer server;
    RawClient raw;
};

TEST_F(RelayNats, DeliversEachMessageWholeAndInOrder)
{
    open();
    ASSERT_TRUE(relaySubscribe("vantar.test.in"));
    EXPECT_TRUE(relayConnected());
    // Every size from empty to the largest, a byte pattern that shows a
    // message cut short or two run together.
    constexpr int Count = 200;
    std::vector<RelayMessage> received;
    RelayMessage message;
    // The queue is emptied after each publish, since a full one would drop messages and spoil the
    // exact count. Message 0 is empty, message 1 has 37 bytes and begins 1, 8, 15, and message 2
    // begins with 2, so neighbours differ from their first byte.
    for (int i = 0; i < Count; ++i) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(i * 37) % (RelayMessageMax + 1));
        for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<unsigned char>(i + b * 7);
        ASSERT_TRUE(relayPublish("vantar.test.in", bytes.data(), bytes.size()));
        while (relayReceive(message)) received.push_back(message);
    }
    ASSERT_GE(waitFor(
                  [&] {
                      while (relayReceive(message)) received.push_back(message);
                      return received.size() >= Count;
                  },
                  20),
              0)
        << "only " << received.size() << " of " << Count << " messages came back";
    // The wait ends at Count or more, so this is what catches a message delivered twice.
    ASSERT_EQ(received.size(), std::size_t{Count});
    for (int i = 0; i < Count; ++i) {
        const RelayMessage& got = received[static_cast<std::size_t>(i)];
        ASSERT_STREQ(got.subject, "vantar.test.in");
        ASSERT_EQ(got.size, static_cast<std::size_t>(i * 37) % (RelayMessageMax + 1)) << "message " << i;
        for (std::size_t b = 0; b < got.size; ++b)
            ASSERT_EQ(got.bytes[b], static_cast<unsigned char>(i + b * 7)) << "message " << i << " byte " << b;
    }
    EXPECT_EQ(relayDropped(), 0u);
    // The string is far shorter than the size claimed, so the refusal has to come before any byte
    // is read.
    EXPECT_FALSE(relayPublish("vantar.test.in", "x", RelayMessageMax + 1));
    EXPECT_FALSE(relayReceive(message));
}

TEST_F(RelayNats, DropsAndCountsWhatDoesNotFitThenGoesOn)
{
    open();
    ASSERT_TRUE(relaySubscribe("vantar.wild.>"));
    ASSERT_TRUE(rawConnect(raw, server.port));
    // The prefix adds twelve characters to RelaySubjectMax, so the subject is too long while its
    // payload of 8 bytes would fit.
    const std::string longSubject = "vantar.wild." + std::string(RelaySubjectMax, 's');
    // The sizes lie exactly at the limit, one above it and far above it. The last case is kept,
    // which shows that the drops before it did not stop the link.
    struct Case {
        std::string subject;
        std::size_t size;
        bool kept;
    } cases[] = {
        {"vantar.wild.a", RelayMessageMax, true},
        {"vantar.wild.b", RelayMessageMax + 1, false},
        {"vantar.wild.c", 64 * 1024, false},
        {longSubject, 8, false},
        {"vantar.wild.d", 0, true},
    };
    std::size_t dropped = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(rawPublish(raw, c.subject, std::string(c.size, 'z')));
        RelayMessage message;
        if (c.kept) {
            ASSERT_GE(waitFor([&] { return relayReceive(message); }, 20), 0) << c.subject << " never came";
            EXPECT_STREQ(message.subject, c.subject.c_str());
            EXPECT_EQ(message.size, c.size);
        } else {
            ++dropped;
            // Waiting for the count first makes sure that the message has been dealt with. Without
            // it the check below could pass just because nothing had arrived yet.
            EXPECT_GE(waitFor([&] { return relayDropped() == dropped; }, 20), 0)
                << c.subject << " of " << c.size << " bytes was not counted as dropped";
            EXPECT_FALSE(relayReceive(message)) << c.subject << " reached the game";
        }
    }
    EXPECT_TRUE(relayConnected());
}

TEST_F(RelayNats, AFullQueueKeepsTheOldestAndCountsTheRest)
{
    open();
    ASSERT_TRUE(relaySubscribe("vantar.test.flood"));
    // This must be larger than RelayQueueSlots, or the unsigned subtraction below would wrap
    // round.
    constexpr int Sent = 400;
    for (int i = 0; i < Sent; ++i) {
        // Each message carries its number, low byte first: 300 goes out as 44 and 1 and is read
        // back as 44 + 256.
        const unsigned char n[2] = {static_cast<unsigned char>(i & 0xff), static_cast<unsigned char>(i >> 8)};
        ASSERT_TRUE(relayPublish("vantar.test.flood", n, sizeof n));
    }
    // The queue holds the oldest; the rest are counted, never waited for.
    const std::size_t expectDropped = Sent - RelayQueueSlots;
    // Nothing is received until the count is reached, so the queue stays full and the number
    // dropped is exact. The count has to start from 0 for this link, whatever earlier tests
    // dropped.
    ASSERT_GE(waitFor([&] { return relayDropped() == expectDropped; }, 20), 0)
        << "a flood of " << Sent << " messages dropped " << relayDropped() << ", not " << expectDropped;
    RelayMessage message;
    int taken = 0;
    // The first message taken must be number 0 and the rest must follow without a gap. A queue
    // that kept the newest would start at 400 less its slots.
    for (; relayReceive(message); ++taken)
        ASSERT_EQ(message.bytes[0] | (message.bytes[1] << 8), taken) << "the queue lost its order";
    EXPECT_EQ(static_cast<std::size_t>(taken), RelayQueueSlots);
    // Room again: the next message goes through.
    ASSERT_TRUE(relayPublish("vantar.test.flood", "\xff\xff", 2));
    EXPECT_GE(waitFor([&] { return relayReceive(message); }, 20), 0);
}

TEST_F(RelayNats, ARelayKilledOrFrozenIsSeenWithinTwoSeconds)
{
    for (int signal : {SIGKILL, SIGSTOP}) {
        open();
        ASSERT_TRUE(relaySubscribe("vantar.test.lost"));
        ASSERT_TRUE(relayConnected());
        kill(server.pid, signal);
        // A killed relay closes the socket; a frozen one answers no ping,
        // and the client gives up after two half-second pings unanswered.
        const double seen = waitFor([] { return !relayConnected(); }, 10);
        // This check is needed beside the next one, because the -1 of a wait that ran out would
        // pass as less than two seconds. Waiting up to 10 s lets a late detection show its real
        // time.
        EXPECT_GE(seen, 0) << "a relay stopped by signal " << signal << " still counts as connected after 10 s";
        EXPECT_LT(seen, 2.0) << "a relay stopped by signal " << signal << " was seen only after " << seen << " s";
        EXPECT_FALSE(relayPublish("vantar.test.lost", "x", 1));
        relayClose();
        if (signal == SIGSTOP) kill(server.pid, SIGCONT);
        // A killed server still has to be waited for and its folder removed. The new one started
        // next may report another port, which open() takes from `server` in the next round.
        stopNatsServer(server, SIGKILL);
        ASSERT_TRUE(startNatsServer(server));
    }
}

TEST_F(RelayNats, NoRelayThereFailsAtOnceNamingTheAddress)
{
    const std::string address = server.address;
    // stopNatsServer returns after the process has ended, so nothing of this server listens on the
    // address any more when it is tried.
    stopNatsServer(server, SIGKILL);
    char error[256] = {};
    const auto start = Clock::now();
    EXPECT_FALSE(relayOpen(address.c_str(), error, sizeof error));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.5);
    EXPECT_NE(std::string(error).find(address), std::string::npos) << error;
    EXPECT_FALSE(relayConnected());
    EXPECT_FALSE(relayPublish("vantar.test", "x", 1));
    // A wrong scheme, a scheme without a host and a host without a scheme: each must be refused
    // with the given text in the message.
    for (const char* bad : {"ws://127.0.0.1:8080", "nats://", "127.0.0.1:4222"}) {
        error[0] = '\0';
        EXPECT_FALSE(relayOpen(bad, error, sizeof error)) << bad;
        EXPECT_NE(std::string(error).find(bad), std::string::npos) << error;
    }
}

TEST_F(RelayNats, OpensAgainAfterClosing)
{
    // Each round subscribes anew after opening and must get its own message back, so closing has
    // to leave the link ready for another start.
    for (int round = 0; round < 3; ++round) {
        open();
        ASSERT_TRUE(relaySubscribe("vantar.test.again"));
        ASSERT_TRUE(relayPublish("vantar.test.again", "r", 1));
        RelayMessage message;
        ASSERT_GE(waitFor([&] { return relayReceive(message); }, 20), 0) << "round " << round;
        relayClose();
        EXPECT_FALSE(relayConnected());
    }
}

}  // namespace
