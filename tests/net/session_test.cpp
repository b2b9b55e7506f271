// Two sessions in one process, meeting through the in-process relay: the
// meeting and the match, refusals, leaving, bad messages, and the hash
// that catches two games disagreeing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_journal.h"
#include "game/game_state.h"
#include "net/net_session.h"
#include "net/relay_scripted.h"
#include "tests/lcg.h"
#include "tests/net/match_streams.h"

namespace {

// The fake clock moves by this much per frame, so time limits can be read as frames: 2000 ms is
// 100 frames, and the default limit of 2000 frames is 40 s of session time. No test sleeps.
constexpr long long FrameMs = 20;

// What one side confirmed, with one entry per tick in each vector, so that the index is the tick
// number. This holds only while ticks arrive in order from 0, which noteConfirmed checks.
struct Confirmed {
    std::vector<std::uint64_t> hashes;
    std::vector<JournalTick> inputs[2];
    std::vector<GameState> after;
    std::vector<std::vector<int>> sounds;  // slot, volume, slot, volume...
};

// Kept outside the fixture because the confirm hook is a plain function that gets no context
// pointer.
Confirmed confirmedOf[RelayScriptedConnections];
// The side whose session is being called. noteConfirmed files its tick under this side, so a
// session must be entered through use(), or its ticks land in another side's record.
int hookSide = 0;

// Set as each session's confirmHook. It copies what the tests need later: the hash to compare the
// sides, the inputs to replay the match, and the whole game state and sounds to write a journal
// and trace.
void noteConfirmed(long tick, const RollbackTick& run, const MatchSnapshot& after)
{
    Confirmed& c = confirmedOf[hookSide];
    EXPECT_EQ(tick, static_cast<long>(c.hashes.size())) << "confirmed ticks out of order";
    c.hashes.push_back(hashMatch(after));
    for (int side = 0; side < 2; ++side) c.inputs[side].push_back(run.inputs[side]);
    c.after.push_back(after.game);
    std::vector<int> sounds;
    for (int i = 0; i < run.soundCount; ++i) sounds.insert(sounds.end(), {run.soundSlot[i], run.soundVolume[i]});
    // A silent tick adds an empty list too, which keeps the index equal to the tick.
    c.sounds.push_back(sounds);
}

struct SessionTest : testing::Test {
    // A fresh fixture is built for each test, but calling SetUp again inside a test clears only
    // the relay and the records: the sessions, the clock and the random readings carry on, and
    // start() is then called on the used sessions.
    NetSession sessions[RelayScriptedConnections];
    long long now = 1000;
    Lcg random{3};

    void SetUp() override
    {
        relayScriptedReset();
        for (Confirmed& c : confirmedOf) c = Confirmed{};
    }
    void TearDown() override { relayScriptedReset(); }

    // Points both the scripted relay and the hook at one side. Call it before any net call on that
    // side, because the choice stays until the next use(); after a frame, the last side listed is
    // still the chosen one.
    NetSession& use(int side)
    {
        relayScriptedUse(side);
        hookSide = side;
        return sessions[side];
    }

    // Input delay per side, read by start(), so a test must change it before the sides start.
    int delays[RelayScriptedConnections] = {2, 2, 2, 2};

    // Starts one side against the scripted relay. A host passes a null code and finds its own in
    // roomCode afterwards; a guest passes the code to join. When `error` is given it is filled on
    // success too, from a buffer that begins as an empty string.
    bool start(int side, NetRole role, const char* code, const char* version = "0.8", std::string* error = nullptr)
    {
        NetSession& s = use(side);
        s.confirmHook = noteConfirmed;
        char text[200] = "";
        const bool started =
            netStart(s, NetOptions{role, code, "nats://relay.test:4222", version, delays[side]}, text, sizeof text);
        if (error) *error = text;
        return started;
    }

    // One frame of every side in `sides`: polled, or given a reading once it plays.
    void frame(std::initializer_list<int> sides)
    {
        // The clock moves once per frame, before the sides run, so all of them see the same time.
        now += FrameMs;
        for (int side : sides) {
            NetSession& s = use(side);
            // Readings are accepted only between the beginning and the end of a match; before and
            // after that the session is just polled, which lets a meeting, a refusal or a
            // departure still be noticed.
            if (s.begun && !netEnded(s)) {
                // Both sides draw from the one generator, so they get different mouse readings,
                // and the whole run repeats exactly from its fixed seed.
                netTick(s, JournalTick{random.between(340, 460), random.between(250, 350), 0}, now);
            } else {
                netPoll(s, now);
            }
        }
        relayScriptedStep();
    }

    // Frames until `done`, at most `limit`.
    template <typename Done>
    bool framesUntil(std::initializer_list<int> sides, Done done, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame(sides);
        }
        // The condition is tested before each frame and once more here, so the result of the last
        // permitted frame counts as well.
        return done();
    }

    // Host 0 and guest 1 in one room, both ready, the match begun.
    void meetAndBegin()
    {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void. The host starts first because the guest needs the room code it makes.
        ASSERT_TRUE(start(0, NetRole::Host, nullptr));
        ASSERT_TRUE(start(1, NetRole::Guest, sessions[0].roomCode));
        ASSERT_TRUE(framesUntil({0, 1}, [&] {
            return sessions[0].state == NetState::OtherThere && sessions[1].state == NetState::OtherThere;
        })) << "the two never met";
        // After framesUntil the guest is the chosen side, so the host has to be chosen again
        // before it sends its readiness.
        use(0);
        netSetReady(sessions[0], now);
        use(1);
        netSetReady(sessions[1], now);
        ASSERT_TRUE(framesUntil({0, 1}, [&] { return sessions[0].begun && sessions[1].begun; }))
            << "the match never began";
    }

    // Both sides confirmed the same ticks with the same states and inputs,
    // and those are the match a straight run of the inputs makes.
    void expectSameMatch(long atLeast)
    {
        const Confirmed& a = confirmedOf[0];
        const Confirmed& b = confirmedOf[1];
        // One side may be some ticks ahead of the other when the frames stop, so only the ticks
        // both have confirmed are compared.
        const std::size_t n = std::min(a.hashes.size(), b.hashes.size());
        ASSERT_GE(static_cast<long>(n), atLeast);
        for (std::size_t t = 0; t < n; ++t) {
            ASSERT_EQ(a.hashes[t], b.hashes[t]) << "tick " << t;
            // Only x is compared directly. The replay below uses side 0's complete inputs and must
            // reproduce the hash of each tick, which ties the inputs to the states.
            for (int side = 0; side < 2; ++side) ASSERT_EQ(a.inputs[side][t].x, b.inputs[side][t].x) << "tick " << t;
        }
        // Two sides could agree and both be wrong, so the match is also played once from its seed
        // without any rollback, on the game's shared state.
        startStreamMatch(sessions[0].seed);
        for (std::size_t t = 0; t < n; ++t) {
            const JournalTick both[2] = {a.inputs[0][t], a.inputs[1][t]};
            runTwoPlayerTick(both);
            MatchSnapshot after;
            saveMatch(after);
            ASSERT_EQ(hashMatch(after), a.hashes[t]) << "the straight run differs at tick " << t;
        }
    }
};

TEST_F(SessionTest, RoomCodesAreSevenOfTheAlphabetAndTypedOnesAreChecked)
{
    char code[RoomCodeCapacity];
    char again[RoomCodeCapacity];
    ASSERT_TRUE(makeRoomCode(code));
    EXPECT_EQ(std::strlen(code), RoomCodeLength);
    EXPECT_EQ(std::strspn(code, RoomCodeAlphabet), RoomCodeLength);
    ASSERT_TRUE(makeRoomCode(again));
    EXPECT_STRNE(code, again);
    // Lower case is accepted and comes back in capitals.
    EXPECT_TRUE(readRoomCode("k7pq3mx", again));
    EXPECT_STREQ(again, "K7PQ3MX");
    // The first three fail by length: 0, 5 and 9 characters. The other four are seven bytes long,
    // so they must fail by a character: a zero, a space, a percent sign and a byte outside ASCII.
    // "K7PQ0MX" differs from the accepted code only in its zero.
    for (const char* bad : {"", "K7PQ3", "K7PQ3MXAA", "K7PQ0MX", "K7PQ MX", "K7PQ%sX", "K7PQ3M\xc3"})
        EXPECT_FALSE(readRoomCode(bad, again)) << bad;
}

TEST_F(SessionTest, HostAndGuestMeetAndPlayTheSameMatchOverAnyLink)
{
    // From an ideal link to delay, strong jitter, 15 percent loss, and finally players with
    // different input delays of 5 and 0.
    struct Link {
        int delay, jitter, dropPercent;
        int hostDelay, guestDelay;  // the players' input delays
    } links[] = {{0, 0, 0, 2, 2}, {3, 2, 0, 2, 2}, {2, 6, 0, 2, 2}, {1, 2, 15, 2, 2}, {2, 2, 0, 5, 0}};
    for (const Link& link : links) {
        SCOPED_TRACE("delay " + std::to_string(link.delay) + " jitter " + std::to_string(link.jitter) + " drops " +
                     std::to_string(link.dropPercent) + " input delays " + std::to_string(link.hostDelay) + ", " +
                     std::to_string(link.guestDelay));
        // All links run inside one test, so the records are emptied by hand. Otherwise tick 0 of
        // the second match would meet a record that already holds the first match, and
        // noteConfirmed would report it as out of order.
        SetUp();
        delays[0] = link.hostDelay;
        delays[1] = link.guestDelay;
        // Set after SetUp, which resets the relay, and before the meeting, so that the meeting
        // itself runs over this link.
        relayScriptedSetLink(link.delay, link.jitter, link.dropPercent, 77);
        meetAndBegin();
        EXPECT_EQ(sessions[0].seed, sessions[1].seed);
        EXPECT_EQ(netLocalRacket(sessions[0]), 0);
        EXPECT_EQ(netLocalRacket(sessions[1]), 1);
        for (int i = 0; i < 1500; ++i) frame({0, 1});
        EXPECT_FALSE(netEnded(sessions[0])) << netStateText(sessions[0]);
        EXPECT_FALSE(netEnded(sessions[1])) << netStateText(sessions[1]);
        // Of the 1500 frames, up to 200 may go to starting up and to ticks not yet confirmed.
        expectSameMatch(1300);
        // Hashes went both ways and agreed.
        EXPECT_GT(sessions[0].peerHashes[0].tick + sessions[0].peerHashes[1].tick, 0);
        // Repeated inputs are the protocol's own, not drops; out of order is.
        if (link.jitter == 0) {
            // Only the first link has no jitter, so this is checked for the ideal link alone.
            EXPECT_EQ(netDroppedTotal(sessions[0]), 0);
            EXPECT_EQ(netDroppedTotal(sessions[1]), 0);
        }
    }
}

TEST_F(SessionTest, APressBeforeTheOtherPlayerIsThereCountsOnceTheyAre)
{
    ASSERT_TRUE(start(0, NetRole::Host, nullptr));
    frame({0});
    use(0);
    // The host presses in an empty room. The press must be remembered, since it is not repeated
    // when the guest arrives.
    netSetReady(sessions[0], now);
    EXPECT_STREQ(netStateText(sessions[0]),
                 ("room " + std::string(sessions[0].roomCode) + " - waiting for your opponent").c_str());
    ASSERT_TRUE(start(1, NetRole::Guest, sessions[0].roomCode));
    ASSERT_TRUE(framesUntil({0, 1}, [&] { return sessions[1].state == NetState::OtherThere; }));
    // Both presses are needed: the host's earlier one alone must not begin the match.
    EXPECT_FALSE(sessions[0].begun) << "the guest has not pressed yet";
    EXPECT_STREQ(netStateText(sessions[0]), "your opponent is here - waiting for them to be ready");
    use(1);
    netSetReady(sessions[1], now);
    ASSERT_TRUE(framesUntil({0, 1}, [&] { return sessions[0].begun && sessions[1].begun; }));
}

TEST_F(SessionTest, AThirdPlayerAndAnotherVersionAreRefused)
{
    meetAndBegin();
    ASSERT_TRUE(start(2, NetRole::Guest, sessions[0].roomCode));
    ASSERT_TRUE(start(3, NetRole::Guest, sessions[0].roomCode, "0.9"));
    // Side 3 has a different version as well, yet is told that the room is full: in a room with
    // two players, that answer comes before the version's.
    ASSERT_TRUE(framesUntil({0, 1, 2, 3}, [&] {
        return sessions[2].state == NetState::RefusedFull && sessions[3].state == NetState::RefusedFull;
    }));
    EXPECT_STREQ(netStateText(sessions[2]), ("room " + std::string(sessions[0].roomCode) + " is full").c_str());
    EXPECT_EQ(sessions[0].state, NetState::Playing);

    // Another version, before anyone is in.
    SetUp();
    ASSERT_TRUE(start(0, NetRole::Host, nullptr));
    ASSERT_TRUE(start(1, NetRole::Guest, sessions[0].roomCode, "0.9-beta"));
    ASSERT_TRUE(framesUntil({0, 1}, [&] { return sessions[1].state == NetState::RefusedVersion; }));
    EXPECT_STREQ(netStateText(sessions[1]), "the host plays another version of VANTAR (0.8, this is 0.9-beta)");
    // A refused guest takes no place: the host is still waiting and unpaired.
    EXPECT_EQ(sessions[0].state, NetState::Waiting);
    EXPECT_FALSE(sessions[0].paired);
}

TEST_F(SessionTest, StartingFailsWithAMessageNamingTheRelayOrTheCode)
{
    std::string error;
    relayScriptedRefuseOpen(true);
    EXPECT_FALSE(start(0, NetRole::Host, nullptr, "0.8", &error));
    EXPECT_NE(error.find("nats://relay.test:4222"), std::string::npos) << error;
    // The refusal stays on until it is switched off. With the relay open again, the next failure
    // can only come from the code.
    relayScriptedRefuseOpen(false);
    EXPECT_FALSE(start(1, NetRole::Guest, "NOPE0", "0.8", &error));
    EXPECT_NE(error.find("room code"), std::string::npos) << error;
    // A room nobody hosts.
    ASSERT_TRUE(start(1, NetRole::Guest, "K7PQ3MX"));
    ASSERT_TRUE(framesUntil(
        {1}, [&] { return sessions[1].state == NetState::NoHost; }, 2000));
    // The clock started at 1000 and the failed starts did not move it, so the difference is the
    // time this guest waited. It must not give up before the limit.
    EXPECT_GE(now - 1000, NetNoHostMs);
}

TEST_F(SessionTest, TheOtherPlayerLeavingEndsTheMatchOnTheOtherSide)
{
    // A goodbye during play, plain silence, the loss of the relay connection, and a goodbye before
    // either side is ready all have to end in the same state with the same text.
    enum class Leaving { Bye, Silence, RelayLost, ByeInTitle };
    for (Leaving how : {Leaving::Bye, Leaving::Silence, Leaving::RelayLost, Leaving::ByeInTitle}) {
        SCOPED_TRACE(static_cast<int>(how));
        SetUp();
        if (how == Leaving::ByeInTitle) {
            ASSERT_TRUE(start(0, NetRole::Host, nullptr));
            ASSERT_TRUE(start(1, NetRole::Guest, sessions[0].roomCode));
            ASSERT_TRUE(framesUntil({0, 1}, [&] { return sessions[0].state == NetState::OtherThere; }));
        } else {
            meetAndBegin();
            for (int i = 0; i < 100; ++i) frame({0, 1});
        }
        const long confirmedBefore = sessions[0].rollback.confirmed;
        const long long left = now;
        if (how == Leaving::Bye || how == Leaving::ByeInTitle) {
            use(1);
            netEnd(sessions[1]);
        }
        if (how == Leaving::RelayLost) relayScriptedLoseConnection(0);
        // Only the host runs from here on, so the guest is silent in all four cases; for Silence
        // that is the whole departure. The 500 frames allow 10 s, but the check below demands 2 s,
        // which is 100 frames.
        ASSERT_TRUE(framesUntil(
            {0}, [&] { return sessions[0].state == NetState::OtherLeft; }, 500));
        EXPECT_STREQ(netStateText(sessions[0]), "the other player left");
        EXPECT_LE(now - left, 2000) << "the game must tell within 2 s";
        if (how != Leaving::ByeInTitle) {
            // Ticks already confirmed stay confirmed when the match ends.
            EXPECT_GE(sessions[0].rollback.confirmed, confirmedBefore);
        }
    }
}

TEST_F(SessionTest, BadMessagesAreDroppedAndCountedAndTheMatchGoesOn)
{
    meetAndBegin();
    for (int i = 0; i < 50; ++i) frame({0, 1});
    NetSession& host = sessions[0];
    const std::string own = host.ownSubject;
    // A real message of the guest's, to send again and to change.
    NetMessage guestInputs{};
    guestInputs.kind = NetKind::Inputs;
    guestInputs.sender = host.peerId;
    // Fifty frames have been played since the match began, so the guest's real messages are well
    // past this number and the message counts as out of order.
    guestInputs.sequence = 1;  // long past
    guestInputs.firstTick = 0;
    guestInputs.count = 1;
    guestInputs.inputs[0] = JournalTick{400, 300, 0};
    unsigned char old[RelayMessageMax];
    const std::size_t oldSize = writeNetMessage(guestInputs, old);
    NetMessage stranger = guestInputs;
    // Flipping bits with a nonzero value gives an id that is certain to differ from the guest's.
    // The high sequence number keeps the message from being dropped as an old one instead.
    stranger.sender = host.peerId ^ 0x5a5a5a5au;
    stranger.sequence = 1000000;
    unsigned char strange[RelayMessageMax];
    const std::size_t strangeSize = writeNetMessage(stranger, strange);
    unsigned char truncated[RelayMessageMax];
    // The copy is complete; the cut comes from passing a size 3 bytes shorter in the table.
    std::memcpy(truncated, old, oldSize);
    unsigned char badMask[RelayMessageMax];
    std::memcpy(badMask, old, oldSize);
    badMask[oldSize - 1] = 0xff;
    unsigned char huge[RelayMessageMax + 1] = {};
    const unsigned char garbage[] = "hello, is this the room?";
    // An array cannot have zero length, so one byte is declared and a size of 0 is passed.
    const unsigned char empty[1] = {};

    struct Bad {
        const char* what;
        std::string subject;
        const unsigned char* bytes;
        std::size_t size;
        // A pointer to the member lets each row name the counter that its message must raise.
        long NetDropped::*counter;
    } bads[] = {
        {"garbage", own, garbage, sizeof garbage, &NetDropped::malformed},
        {"empty", own, empty, 0, &NetDropped::malformed},
        {"cut short", own, truncated, oldSize - 3, &NetDropped::malformed},
        {"mask out of range", own, badMask, oldSize, &NetDropped::malformed},
        {"too large", own, huge, sizeof huge, &NetDropped::tooLarge},
        {"repeated, out of order", own, old, oldSize, &NetDropped::outOfOrder},
        {"another room", "vantar.room.XXXXXXX.host", old, oldSize, &NetDropped::wrongRoom},
        {"a third party", own, strange, strangeSize, &NetDropped::thirdParty},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        const long before = host.dropped.*bad.counter;
        use(0);
        relayScriptedInject(bad.subject.c_str(), bad.bytes, bad.size);
        frame({0, 1});
        // Exactly one more: the message was counted under its own reason, and the ordinary traffic
        // of the same frame added nothing to that counter.
        EXPECT_EQ(host.dropped.*bad.counter, before + 1);
    }
    for (int i = 0; i < 300; ++i) frame({0, 1});
    EXPECT_EQ(host.state, NetState::Playing);
    EXPECT_EQ(sessions[1].state, NetState::Playing);
    expectSameMatch(300);
}

TEST_F(SessionTest, StatesThatDisagreeEndTheMatchNamingTheTick)
{
    meetAndBegin();
    for (int i = 0; i < 120; ++i) frame({0, 1});
    // A fault of ours on one side only: the guest counts a goal more, which
    // no later tick can undo (a new serve would undo a moved disk).
    const long corruptedAt = sessions[1].rollback.present;
    // This changes the guest's present state directly, without any input, so the two sides still
    // hold the same inputs and only the hashes can reveal the difference.
    sessions[1].rollback.now.game.computerScore += 1;
    ASSERT_TRUE(framesUntil(
        {0, 1}, [&] { return sessions[0].state == NetState::Desync && sessions[1].state == NetState::Desync; }, 400))
        << netStateText(sessions[0]) << " / " << netStateText(sessions[1]);
    EXPECT_EQ(sessions[0].desyncTick, sessions[1].desyncTick);
    EXPECT_GE(sessions[0].desyncTick, corruptedAt - 1);
    // Hashes are compared only every so many ticks, so the tick named may lie up to a period, plus
    // the rollback window, after the change.
    EXPECT_LT(sessions[0].desyncTick, corruptedAt + NetHashPeriod + RollbackWindow);
    const std::string text = netStateText(sessions[0]);
    EXPECT_NE(text.find(std::to_string(sessions[0].desyncTick)), std::string::npos) << text;
}

// Reads in binary so that files are compared byte for byte. A file that cannot be opened gives an
// empty string.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes one side's confirmed ticks through the game's journal and trace,
// as the game does in a networked match.
void writeJournal(const Confirmed& c, unsigned seed, const std::string& journal, const std::string& trace)
{
    // The options hold pointers into the caller's strings, which outlive the journal opened and
    // closed here.
    JournalOptions options{journal.c_str(), nullptr, trace.c_str()};
    options.networked = true;
    ASSERT_EQ(openGameJournal(options), 0);
    ASSERT_TRUE(createGameJournalFiles());
    beginTwoPlayerJournal(seed);
    for (std::size_t t = 0; t < c.after.size(); ++t) {
        const JournalTick both[2] = {c.inputs[0][t], c.inputs[1][t]};
        std::vector<int> slots, volumes;
        // Splits the pairs into two lists: {3, 60, 5, 70} becomes slots {3, 5} and volumes {60,
        // 70}.
        for (std::size_t i = 0; i < c.sounds[t].size(); i += 2) {
            slots.push_back(c.sounds[t][i]);
            volumes.push_back(c.sounds[t][i + 1]);
        }
        journalConfirmedTick(both, slots.data(), volumes.data(), static_cast<int>(slots.size()), c.after[t]);
    }
    // Closed here so that the files are complete before the test reads them or hands them to the
    // simulator.
    ASSERT_TRUE(closeGameJournal());
}

// Runs the simulator on a journal and returns what it prints. If the pipe cannot be opened the
// result is empty; a nonzero exit status fails the test.
std::string simulate(const std::string& journal)
{
    const std::string command = std::string(VANTAR_SIM) + " --input " + journal;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pipe) {
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return out;
}

TEST_F(SessionTest, BothJournalsAreTheSameMatchAndVantarSimPrintsItsTrace)
{
    relayScriptedSetLink(2, 4, 5, 19);
    meetAndBegin();
    // Long enough for goals and their sounds; then both stop alike.
    for (int i = 0; i < 1200; ++i) frame({0, 1});
    // The sides may have confirmed different numbers of ticks. Both records are cut to the shorter
    // length, all vectors alike, because the files are compared whole.
    const std::size_t n = std::min(confirmedOf[0].after.size(), confirmedOf[1].after.size());
    ASSERT_GT(n, 1000u);
    long sounds = 0;
    for (int side = 0; side < 2; ++side) {
        Confirmed& c = confirmedOf[side];
        // Counts slots and volumes, so twice the number of sounds; it matters only that it is not
        // zero.
        for (std::vector<int>& v : c.sounds) sounds += static_cast<long>(v.size());
        c.after.resize(n);
        c.sounds.resize(n);
        c.inputs[0].resize(n);
        c.inputs[1].resize(n);
    }
    EXPECT_GT(sounds, 0) << "a match with no sound shows nothing of the sounds' trace";
    const std::string folder = ::testing::TempDir();
    const std::string host = folder + "net-host", guest = folder + "net-guest";
    writeJournal(confirmedOf[0], sessions[0].seed, host + ".journal", host + ".trace");
    writeJournal(confirmedOf[1], sessions[1].seed, guest + ".journal", guest + ".trace");
    const std::string journal = contents(host + ".journal");
    // Searching backwards from position 0 can match only at the start, so this tests the header
    // line as a prefix.
    EXPECT_EQ(journal.rfind("vantar-journal 2 seed " + std::to_string(sessions[0].seed) + " players 2\n", 0), 0u);
    EXPECT_EQ(journal, contents(guest + ".journal"));
    EXPECT_EQ(contents(host + ".trace"), contents(guest + ".trace"));
    // The simulator gets only the seed and inputs in the journal, so equal text means that it
    // recomputed the same states and sounds.
    EXPECT_EQ(simulate(host + ".journal"), contents(host + ".trace"));
    for (const std::string& name : {host, guest}) {
        std::remove((name + ".journal").c_str());
        std::remove((name + ".trace").c_str());
    }
}

TEST(TwoPlayerJournal, HeadersAndLinesOfVersionTwoAreReadAndBadOnesRefusedNamingTheLine)
{
    struct Case {
        const char* text;
        bool good;
        const char* error;  // the start of the refusal
    } cases[] = {
        {"vantar-journal 2 seed 7 players 2\n400 300 0 -3 2000 17\n", true, ""},
        {"vantar-journal 2 seed 7\n400 300 0\n", false, "line 1: a journal of version 2 begins"},
        {"vantar-journal 2 seed -7 players 2\n", false, "line 1: the seed"},
        {"vantar-journal 2 seed 7 players 3\n", false, "line 1: a journal of version 2"},
        {"vantar-journal 2 seed 7 players 2\n400 300 0\n", false, "line 2: expected six integers"},
        {"vantar-journal 2 seed 7 players 2\n\n", false, "line 2: expected six integers"},
        {"vantar-journal 2 seed 7 players 2\n1 2 3 4 5 2147483648\n", false, "line 2: expected six"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Lets the reader take the text as a file. Casting away const is allowed here because the
        // stream is opened for reading only.
        std::FILE* file = fmemopen(const_cast<char*>(c.text), std::strlen(c.text), "rb");
        ASSERT_TRUE(file);
        JournalReader reader{};
        reader.file = file;
        unsigned seed = 0;
        JournalRead read = readJournalHeader(reader, &seed);
        JournalTick both[2] = {};
        // A refused header leaves `read` as it is, so the checks below see the header's refusal;
        // only an accepted one goes on to the tick line.
        if (read == JournalRead::Header) {
            EXPECT_EQ(reader.version, TwoPlayerJournalVersion);
            EXPECT_EQ(seed, 7u);
            read = readTwoPlayerTick(reader, both);
        }
        std::fclose(file);
        if (c.good) {
            ASSERT_EQ(read, JournalRead::Tick) << reader.error;
            EXPECT_EQ(both[1].x, -3);
            EXPECT_EQ(both[1].y, 2000);
            EXPECT_EQ(both[1].mask, 17);
            char line[JournalLineCapacity];
            // Formatting the parsed tick must give back the very line it was read from.
            formatTwoPlayerTick(line, both);
            EXPECT_STREQ(line, "400 300 0 -3 2000 17\n");
        } else {
            EXPECT_EQ(read, JournalRead::Bad);
            EXPECT_EQ(reader.error.rfind(c.error, 0), 0u) << reader.error;
        }
    }
}

}  // namespace
