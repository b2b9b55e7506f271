// vantar-sim [--seed N] [--frames N] [--input FILE]
//
// Replays a match without window, graphics or sound device. Input: one line
// a frame, "X Y MASK" (cursor position, inputs held), or a match journal of
// the game, whose first line gives the seed; a networked match's journal
// (version 2) gives both players' readings a line. Output: the trace, every sound
// call as "sound SLOT VOLUME" and the match state after each frame.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/input.h"
#include "app/journal.h"
#include "app/trace.h"
#include "app/two_player_tick.h"
#include "game/game_state.h"
#include "sound/sound_effects.h"
#include "tools/sim_runner.h"

namespace {

constexpr int BadUsage = 2;

// formatTraceSound returns the line's length, so exactly that many characters are written. Called
// while a frame is simulated, it puts the sound lines ahead of that frame's state line.
void printSound(int slot, int volume)
{
    char line[TraceLineCapacity];
    std::fwrite(line, 1, static_cast<std::size_t>(formatTraceSound(line, slot, volume)), stdout);
}

// Flushes the trace first, so the frames already simulated appear before the message when both
// streams share a terminal. It never returns, which lets callers go on without an else branch.
[[noreturn]] void fail(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vantar-sim: %s\n", message.c_str());
    std::exit(BadUsage);
}

void usage()
{
    std::printf(
        "usage: vantar-sim [--seed N] [--frames N] [--input FILE]\n"
        "Reads one line per frame, \"X Y MASK\": the cursor position and the inputs held\n"
        "(1 left button, 2 Up, 4 Down, 8 Left, 16 Right, 32 Escape). A match journal of\n"
        "the game (vantar --record) is read too: its first line gives the seed; a\n"
        "networked match's journal has both players' \"X Y MASK\" on each line.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    bool seeded = false;
    unsigned seed = 0;
    long long frames = -1;
    const char* inputPath = nullptr;

    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage();
            return 0;
        }
        if (option != "--seed" && option != "--frames" && option != "--input")
            fail("unknown option '" + option + "' (see --help)");
        if (i + 1 >= argc) fail("option " + option + " needs a value");
        const char* value = argv[++i];
        long long number = 0;
        if (option == "--seed") {
            if (!parseWholeNumber(value, 0, UINT_MAX, &number))
                fail("--seed takes a whole number from 0 to 4294967295");
            seed = static_cast<unsigned>(number);
            seeded = true;
        } else if (option == "--frames") {
            if (!parseWholeNumber(value, 0, LLONG_MAX, &number)) fail("--frames takes a whole number, 0 or more");
            frames = number;
        } else {
            inputPath = value;
        }
    }

    std::FILE* in = stdin;
    if (inputPath) {
        in = std::fopen(inputPath, "rb");
        if (!in) fail(std::string("cannot read ") + inputPath + ": " + std::strerror(errno));
    }

    // A journal's first line gives the seed; plain input has none.
    JournalReader reader{};
    reader.file = in;
    unsigned journalSeed = 0;
    const JournalRead header = readJournalHeader(reader, &journalSeed);
    if (header == JournalRead::Bad) fail(reader.error);
    if (header == JournalRead::Header) {
        if (seeded && seed != journalSeed)
            fail("--seed " + std::to_string(seed) + " disagrees with the journal's seed " +
                 std::to_string(journalSeed));
        seed = journalSeed;
        seeded = true;
    }

    startSimulation(seeded ? seed : static_cast<unsigned>(std::time(nullptr)));
    soundPlayListener = printSound;

    // A networked match's journal: both players' readings a line, from the
    // match's first tick on.
    if (reader.version == TwoPlayerJournalVersion) {
        startMatch();
        for (long long frame = 0; frames < 0 || frame < frames; ++frame) {
            JournalTick both[2] = {{CursorCentreX, CursorCentreY, 0}, {CursorCentreX, CursorCentreY, 0}};
            const JournalRead read = readTwoPlayerTick(reader, both);
            if (read == JournalRead::Bad) fail(reader.error);
            if (read == JournalRead::End) break;
            runTwoPlayerTick(both);
            printSimState(stdout, static_cast<long>(frame));
        }
        return std::fflush(stdout) != 0 ? 1 : 0;
    }

    bool inputEnded = false;
    for (long long frame = 0; frames < 0 || frame < frames; ++frame) {
        JournalTick tick{CursorCentreX, CursorCentreY, 0};
        if (!inputEnded) {
            const JournalRead read = readJournalTick(reader, &tick);
            if (read == JournalRead::Bad) fail(reader.error);
            if (read == JournalRead::End) {
                inputEnded = true;
                if (frames < 0) break;
            }
        }
        const bool escape = simulateFrame(tick.x, tick.y, tick.mask);
        printSimState(stdout, static_cast<long>(frame));
        if (escape) break;
    }
    if (std::fflush(stdout) != 0) return 1;
    return 0;
}
