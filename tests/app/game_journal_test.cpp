// The game's journal hooks in the main loop, on the scripted window system:
// a replay drives the ticks and ends the loop, Escape held on the real
// keyboard ends it early, a recording journals what each tick read, and a
// journal that cannot be written is told and fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/game_journal.h"
#include "app/trace.h"
#include "app/two_player_tick.h"
#include "game/game_state.h"
#include "game/random.h"
#include "platform/virtual_keys.h"
#include "tests/app/main_loop_fixture.h"

namespace {

// Gives a test its own temporary folder and a journal module with no files named, on top of the
// main loop's reset world. A test opens its options first, then calls startGame, then runs ticks,
// and closes the journal before it trusts the result.
class GameJournalTest : public MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // mkdtemp overwrites the six X's in place, so the string must be writable, and dir takes
        // it only once the real name is in it.
        std::string folder = ::testing::TempDir() + "vantar-journal-test-XXXXXX";
        ASSERT_NE(mkdtemp(&folder[0]), nullptr);
        dir = folder;
    }

    void TearDown() override
    {
        // Closed before the folder goes, and then opened with no paths, so that the next test does
        // not start with this one's files named. A test that has closed the journal itself gets a
        // second close here, which has to do no harm.
        closeGameJournal();
        openGameJournal(JournalOptions{});
        std::filesystem::remove_all(dir);
    }

    // The start-up of a run as WinMain makes it: the files come last.
    void startGame()
    {
        // An ASSERT that fails in a helper returns from that helper alone: the test that called
        // startGame still runs on, with the failure recorded.
        MainLoopTest::startGame();
        ASSERT_TRUE(createGameJournalFiles());
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A file that cannot be opened reads as an empty string, not as an error; where that matters,
    // a test asks for the file's existence separately.
    static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir;
};

// The empty line in the journal counts as a tick, so three readings and one blank make four. The
// first has the button down and starts the match, and the other three bring the phase timer from
// 50 to 47.
TEST_F(GameJournalTest, ReplayTakesTheSeedAndTicksFromTheJournalThenEndsTheLoop)
{
    struct Case {
        const char* name;
        bool escapeHeldLive;
        int expectedTicks;
    };
    for (Case c : {Case{"to the journal's end", false, 4}, Case{"Escape held live", true, 0}}) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, not once per case, so each case renews
        // the world and the folder by hand. This has to come before write, which needs the new
        // folder.
        TearDown();
        SetUp();
        JournalOptions options{};
        const std::string journal =
            write("replay.journal", "vantar-journal 1 seed 3\n410 300 1\n400 300 0\n\n400 300 0\n");
        options.replayPath = journal.c_str();
        ASSERT_EQ(openGameJournal(options), 0);
        startGame();
        // The draw matches the first one after seedRandom(3) only if the start left the generator
        // freshly seeded from the header. Both draws move the generator on, hence the second
        // seeding before the loop runs.
        const int drawn = nextRandom();
        seedRandom(3);
        EXPECT_EQ(drawn, nextRandom()) << "the journal's seed";
        seedRandom(3);
        // The live inputs are not the journal's: only Escape counts.
        scripted.cursorX = 900;
        // During a replay a live Escape ends the loop before a tick is taken, so the phase stays
        // Title. Without a replay, the tick in which Escape is read is still completed.
        if (c.escapeHeldLive) scripted.keys[VK_ESCAPE] = 0x80;
        runMainLoop();
        EXPECT_EQ(running, 0);
        EXPECT_EQ(shellFakes.framesRendered, c.expectedTicks);
        EXPECT_EQ(gameState.phase, c.expectedTicks ? Start : Title);
        if (c.expectedTicks) {
            EXPECT_EQ(gameState.phaseTimer, 50 - 3);
        }
        EXPECT_TRUE(closeGameJournal());
    }
}

// A networked match's journal (version 2) replays from the match's first
// tick, both players' readings a tick, vantar-sim's trace and all; recorded
// again it is the same file.
TEST_F(GameJournalTest, AJournalOfTwoPlayersReplaysAsVantarSimPlaysItAndRecordsAgainTheSame)
{
    std::string text = "vantar-journal 2 seed 11 players 2\n";
    // The periods 41, 37 and 21 keep all 120 lines different, so a tick lost, repeated or given to
    // the wrong player shows up in the comparison. Tick 40, for example, reads "420 300 0 417 309
    // 0".
    for (int t = 0; t < 120; ++t)
        text += std::to_string(380 + t % 41) + " 300 0 " + std::to_string(420 - t % 37) + " " +
                std::to_string(290 + t % 21) + " 0\n";
    const std::string journal = write("two.journal", text);
    const std::string again = dir + "/again.journal";
    const std::string trace = dir + "/two.trace";
    JournalOptions options{};
    options.replayPath = journal.c_str();
    options.recordPath = again.c_str();
    options.tracePath = trace.c_str();
    ASSERT_EQ(openGameJournal(options), 0);
    startGame();
    runMainLoop();
    EXPECT_EQ(shellFakes.framesRendered, 120);
    ASSERT_TRUE(closeGameJournal());
    EXPECT_EQ(contents(again), text);
    // The same ticks straight through the two players' tick.
    seedRandom(11);
    // The generator is seeded before the match starts, so that whatever the start draws comes from
    // the journal's seed. The game state is still the one the replay ended in, and startMatch has
    // to replace it.
    startMatch();
    std::string expected;
    std::istringstream lines(text.substr(text.find('\n') + 1));
    JournalTick both[2];
    // The header was cut off above, so the stream holds six numbers a tick, and the failed read at
    // its end stops the loop. The count starts at 0, as the trace's tick numbers do.
    for (long t = 0; lines >> both[0].x >> both[0].y >> both[0].mask >> both[1].x >> both[1].y >> both[1].mask; ++t) {
        runTwoPlayerTick(both);
        char line[TraceLineCapacity];
        expected.append(line, static_cast<std::size_t>(formatTraceState(line, t)));
    }
    std::string traced = contents(trace);
    // The sounds' lines aside: the shell's fake sound calls tell no listener.
    EXPECT_EQ(traced, expected);
}

TEST_F(GameJournalTest, RecordingJournalsWhatEachTickReadAndTheTraceFollows)
{
    const std::string journal = dir + "/match.journal";
    const std::string trace = dir + "/match.trace";
    JournalOptions options{};
    options.recordPath = journal.c_str();
    options.tracePath = trace.c_str();
    ASSERT_EQ(openGameJournal(options), 0);
    startGame();
    struct Reading {
        int x, y, key;
    };
    // The last reading lies outside the 800 by 600 picture and must be journalled as it was read,
    // not clamped. The expected masks are 1 for the left button, 2 for up and 16 for right.
    for (Reading r : {Reading{420, 280, VK_LBUTTON}, Reading{400, 300, VK_UP}, Reading{-7, 2000, VK_RIGHT}}) {
        // Without this the key of the tick before would still be down and its bit would be added
        // to the mask. The cursor is set anew as well, because a tick can move it back to the
        // centre.
        std::memset(scripted.keys, 0, sizeof scripted.keys);
        scripted.keys[r.key] = 0x80;
        scripted.keys['A'] = 0x80;  // a key the game has no use for
        scripted.cursorX = r.x;
        scripted.cursorY = r.y;
        tickFrame();
    }
    ASSERT_TRUE(closeGameJournal());
    const std::string recorded = contents(journal);
    // The whole file has to match: a header with whatever seed the run drew, then one line a tick,
    // with no trace of the 'A' key.
    EXPECT_TRUE(
        std::regex_match(recorded, std::regex("vantar-journal 1 seed [0-9]+\n420 280 1\n400 300 2\n-7 2000 16\n")))
        << recorded;
    // Three state lines, the last one the game's state now, after tick 2.
    const std::string traced = contents(trace);
    EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 3);
    char last[TraceLineCapacity];
    formatTraceState(last, 2);
    // The trace ends in a newline, so the search starts one character before it and finds the end
    // of the line before. In "a\nb\n", of size 4, it starts at 2, finds the newline at 1 and
    // leaves "b\n", newline included, as formatTraceState writes it.
    EXPECT_EQ(traced.substr(traced.rfind('\n', traced.size() - 2) + 1), last);
    EXPECT_EQ(traced.rfind("0 0 0 1 ", 0), 0u) << "tick 0 started the match";
}

// What the journal file held at each wait of a pause.
std::string pausedJournalPath;
// Kept at file scope because the wait hook is a plain function and cannot capture a test's locals.
// The test empties it before the loop runs.
std::vector<std::string> journalAtEachWait;

// Runs inside the platform's wait, whose count already includes the current one. The second wait
// therefore still records the journal before it ends the loop, which leaves two entries.
void pausedForTwoSeconds()
{
    std::ifstream in(pausedJournalPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    journalAtEachWait.push_back(text.str());
    scripted.clock += 1000;                    // a second a wait
    if (scripted.waitCount == 2) running = 0;  // then the window goes
}

TEST_F(GameJournalTest, EachTickIsOnDiskAsItEndsAndAPauseAddsNothing)
{
    pausedJournalPath = dir + "/paused.journal";
    const std::string trace = dir + "/paused.trace";
    JournalOptions options{};
    options.recordPath = pausedJournalPath.c_str();
    options.tracePath = trace.c_str();
    ASSERT_EQ(openGameJournal(options), 0);
    startGame();
    // The header is on disk before any tick: a game killed on its way to
    // the title keeps the seed.
    EXPECT_TRUE(std::regex_match(contents(pausedJournalPath), std::regex("vantar-journal 1 seed [0-9]+\n")));
    for (int tick = 1; tick <= 3; ++tick) {
        tickFrame();
        const std::string recorded = contents(pausedJournalPath);
        const std::string traced = contents(trace);
        // Read while the journal is still open, so a line left in a buffer would be missing. The
        // journal has its header on top of the ticks; the trace has none.
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 1 + tick) << recorded;
        EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), tick) << traced;
    }
    const std::string beforePause = contents(pausedJournalPath);
    // With another window in front, a pass of the loop waits instead of ticking, and that is the
    // pause under test.
    scripted.foreground = NoWindow;
    scripted.duringWait = pausedForTwoSeconds;
    journalAtEachWait.clear();
    runMainLoop();
    ASSERT_EQ(journalAtEachWait.size(), 2u);
    for (const std::string& atWait : journalAtEachWait) EXPECT_EQ(atWait, beforePause);
    scripted.duringWait = nullptr;
}

TEST_F(GameJournalTest, AReplayWithoutEndIsRefusedAfterADayOfTicks)
{
    // A pipe that gives a header and a day of ticks and one more, then holds
    // on: a reader that waited for its end would wait for ever.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // 50 ticks a second, one every 20 ms, make 4,320,000 ticks in a day.
    constexpr long DayOfTicks = 50L * 60 * 60 * 24;
    // A pipe holds far less than these 43 MB, so the writing needs a thread of its own while
    // openGameJournal reads. The loop's <= makes it send one tick more than a day.
    std::thread writer([&] {
        std::string block = "vantar-journal 1 seed 1\n";
        long written = 0;
        while (written <= DayOfTicks) {
            for (int i = 0; i < 1000 && written <= DayOfTicks; ++i, ++written) block += "400 300 0\n";
            if (::write(ends[1], block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
            block.clear();
        }
    });
    // Names the pipe's reading end as a path, since the options take a file name and not a
    // descriptor.
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    JournalOptions options{};
    options.replayPath = path.c_str();
    // If the reader hangs, the alarm's signal kills the test program after a minute. It is
    // cancelled below, or it would strike a later test.
    alarm(60);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(openGameJournal(options), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vantar: " + path + ": line " + std::to_string(DayOfTicks + 2) +
                                                            ": more than " + std::to_string(DayOfTicks) +
                                                            " ticks, a day of play\n");
    alarm(0);
    writer.join();
    close(ends[0]);
    // The writing end stays open until here, so the reader cannot have met an end of file: the
    // refusal came from the count alone.
    close(ends[1]);
}

TEST_F(GameJournalTest, AJournalThatCannotBeWrittenIsToldOnceAndFailsTheRun)
{
    JournalOptions options{};
    // On Linux this device opens like any file and refuses every write for want of space, so the
    // check at opening passes and the failure comes with the first write.
    options.recordPath = "/dev/full";
    ASSERT_EQ(openGameJournal(options), 0);
    ::testing::internal::CaptureStderr();
    startGame();  // the header's write fails already
    for (int i = 0; i < 3; ++i) tickFrame();
    // The failed write does not stop the start or the ticks. It is remembered, and the close
    // reports it, though the message was printed just once.
    EXPECT_FALSE(closeGameJournal());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vantar: cannot write the journal /dev/full: No space left on device\n");
}

TEST_F(GameJournalTest, FilesAreCheckedBeforeThePromptAndMadeOnlyOnceTheGameHasStarted)
{
    const std::string kept = "vantar-journal 1 seed 9\n400 300 0\n";
    const std::string journal = write("old.journal", kept);
    const std::string trace = dir + "/new.trace";
    JournalOptions options{};
    options.recordPath = journal.c_str();
    options.tracePath = trace.c_str();
    ASSERT_EQ(openGameJournal(options), 0);
    // The base class's start is called directly, to stop at the point before
    // createGameJournalFiles, where neither file may have been touched.
    MainLoopTest::startGame();
    EXPECT_EQ(contents(journal), kept) << "a start that fails here leaves it as it was";
    EXPECT_FALSE(std::filesystem::exists(trace));
    ASSERT_TRUE(createGameJournalFiles());
    ASSERT_TRUE(closeGameJournal());
    EXPECT_EQ(contents(journal).rfind("vantar-journal 1 seed ", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(trace));
}

TEST_F(GameJournalTest, AJournalThatCannotBeMadeOnceTheGameHasStartedEndsItWithShutDown)
{
    std::filesystem::create_directory(dir + "/gone");
    const std::string journal = dir + "/gone/m.journal";
    JournalOptions options{};
    options.recordPath = journal.c_str();
    ASSERT_EQ(openGameJournal(options), 0);
    // The opening check found the folder, so the failure has to come from createGameJournalFiles
    // inside WinMain, after graphics and sound are up and need releasing.
    std::filesystem::remove(dir + "/gone");  // between the check and the start
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 10), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vantar: cannot write the journal " + journal + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(shellFakes.framesRendered, 0) << "no tick ran";
    EXPECT_NE(std::find(shellFakes.calls.begin(), shellFakes.calls.end(), "releaseGraphics | t0 c0"),
              shellFakes.calls.end())
        << "shut down";
}

TEST_F(GameJournalTest, OneFileForTwoOptionsAndFoldersAreRefusedWithEveryFileLeftAlone)
{
    const std::string kept = "vantar-journal 1 seed 9\n400 300 0\n";
    const std::string journal = write("m.journal", kept);
    // Two names for one file that no tidying of paths can show to be equal; the files themselves
    // have to be compared.
    std::filesystem::create_hard_link(journal, dir + "/linked.journal");
    std::filesystem::create_directory(dir + "/sub");
    const std::string same = dir + "/sub/../m.journal";
    const std::string linked = dir + "/linked.journal";
    const std::string fresh = dir + "/fresh";
    // Neither name exists yet, so here there is no file to compare, and the paths have to be
    // resolved instead.
    const std::string freshAgain = dir + "/./fresh";
    const std::string folder = dir + "/sub";
    struct Case {
        const char* name;
        const char* replay;
        const char* record;
        const char* trace;
        // 2 when the request itself is refused, such as a bad replay or one file named twice; 1
        // when an output cannot be written.
        int status;
        std::string said;  // what the one line on standard error holds
    };
    const std::string isFolder = folder + ": " + std::strerror(EISDIR);
    const Case cases[] = {
        {"replayed and recorded", journal.c_str(), journal.c_str(), nullptr, 2, "name the same file"},
        {"the same file by another name", journal.c_str(), nullptr, same.c_str(), 2, "name the same file"},
        {"a hard link", linked.c_str(), journal.c_str(), nullptr, 2, "name the same file"},
        {"journal and trace, neither made yet", nullptr, fresh.c_str(), freshAgain.c_str(), 2, "name the same file"},
        {"a folder to replay", folder.c_str(), nullptr, nullptr, 2, "cannot read the journal " + isFolder},
        {"a folder to record into", nullptr, folder.c_str(), nullptr, 1, "cannot write the journal " + isFolder},
        {"a folder to trace into", nullptr, nullptr, folder.c_str(), 1, "cannot write the trace " + isFolder},
        {"two files", journal.c_str(), fresh.c_str(), nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // JournalOptions takes the recording first and the replay second, the other way round from
        // Case. All three are plain char pointers, so a swap would compile.
        JournalOptions options{c.record, c.replay, c.trace};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(openGameJournal(options), c.status);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.status) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        closeGameJournal();
        // Holds for the accepted case too: opening only checks, and createGameJournalFiles, which
        // would make the files, is not called here.
        EXPECT_EQ(contents(journal), kept);
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

}  // namespace
