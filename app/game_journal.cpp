/*
 * Carries a run's readings, seed, sounds and end-of-tick states between the game and its journal
 * and trace, with the shared state held in gameJournal. openGameJournal loads the replay and
 * claims the output files, matchSeed settles the seed, and createGameJournalFiles then writes the
 * header that contains it. After that a tick comes in through readTickInput or readTwoPlayerReplay
 * and ends in endTick, while a networked match starts with beginTwoPlayerJournal and hands its
 * finished ticks to journalConfirmedTick. closeGameJournal comes last.
 */
#include "app/game_journal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/file_paths.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/trace.h"
#include "platform/virtual_keys.h"
#include "platform/window_system.h"
#include "sound/sound_effects.h"

GameJournal gameJournal;

namespace {

int replayFailure(const char* path, const std::string& what)
{
    std::fprintf(stderr, "vantar: %s: %s\n", path, what.c_str());
    return ExitBadUsage;
}

// The longest match a replay holds: a day of play, 52 MB of ticks in
// memory. A stream of ticks without end (a pipe) is refused there rather
// than read until the memory runs out.
constexpr std::size_t LongestReplay = 50u * 60u * 60u * 24u;

// The whole journal into memory, so that a bad one is refused before the
// window opens and a good one plays with no file reading in the ticks.
int loadReplay(const char* path)
{
    const int folder = readProblem(path);
    std::FILE* file = folder ? nullptr : std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "vantar: cannot read the journal %s: %s\n", path, std::strerror(folder ? folder : errno));
        return ExitBadUsage;
    }
    JournalReader reader{};
    reader.file = file;
    JournalRead read = readJournalHeader(reader, &gameJournal.replaySeed);
    if (read == JournalRead::NoHeader) {
        read = JournalRead::Bad;
        reader.error = "line 1: not a journal: it must begin with \"" + journalHeaderForm() + "\"";
    }
    JournalTick tick{};
    TwoReadings pair{};
    const bool twoPlayers = reader.version == TwoPlayerJournalVersion;
    while (read != JournalRead::Bad && (read = twoPlayers ? readTwoPlayerTick(reader, pair.readings)
                                                          : readJournalTick(reader, &tick)) == JournalRead::Tick) {
        // The size is checked before the tick is stored, so a journal of exactly 50 * 60 * 60 * 24
        // = 4,320,000 ticks is accepted and one more tick refuses it. One of the two lists is
        // empty, so their sum is the number of ticks held.
        if (gameJournal.replayTicks.size() + gameJournal.replayPairs.size() == LongestReplay) {
            read = JournalRead::Bad;
            reader.error = "line " + std::to_string(reader.lineNumber) + ": more than " +
                           std::to_string(LongestReplay) + " ticks, a day of play";
            break;
        }
        if (twoPlayers) gameJournal.replayPairs.push_back(pair);
        else gameJournal.replayTicks.push_back(tick);
    }
    // Asked before fclose, after which the stream may no longer be used. A failed read can look
    // like the end of the journal, so without this a cut-off replay could pass as whole.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (read == JournalRead::Bad) return replayFailure(path, reader.error);
    if (readError) return replayFailure(path, "cannot read it to the end");
    gameJournal.replaying = true;
    gameJournal.replayingTwoPlayers = twoPlayers;
    return 0;
}

// Installed as soundPlayListener, so the line of a sound played during a tick's step enters the
// trace ahead of the state line endTick adds.
void traceSound(int slot, int volume)
{
    char line[TraceLineCapacity];
    appendLine(gameJournal.trace, line, formatTraceSound(line, slot, volume));
}

// The options that name a file, in the words of the command line.
struct NamedFile {
    const char* option;
    const char* path;
};

// One file named for two options would be read while it is emptied, or
// written twice over.
bool namesOneFileTwice(const JournalOptions& options)
{
    const NamedFile files[3] = {
        {"--replay", options.replayPath}, {"--record", options.recordPath}, {"--trace", options.tracePath}};
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            if (!files[a].path || !files[b].path || !sameFile(files[a].path, files[b].path)) continue;
            std::fprintf(stderr, "vantar: %s %s and %s %s name the same file: give each its own\n", files[a].option,
                         files[a].path, files[b].option, files[b].path);
            return true;
        }
    }
    return false;
}

bool writable(const char* path, const char* what)
{
    const int problem = writeProblem(path);
    if (problem) std::fprintf(stderr, "vantar: cannot write the %s %s: %s\n", what, path, std::strerror(problem));
    return problem == 0;
}

// Asks the window system and not the keyboard snapshot, which holds the journal's keys during a
// replay. A failed reading counts as not held.
bool escapeHeldLive()
{
    std::uint8_t keys[256];
    return getKeyboardState(keys) && (keys[VK_ESCAPE] & 0x80);
}

}  // namespace

int openGameJournal(const JournalOptions& options)
{
    gameJournal = GameJournal{};
    if (namesOneFileTwice(options)) return ExitBadUsage;
    if (options.replayPath) {
        const int status = loadReplay(options.replayPath);
        if (status != 0) return status;
    }
    // Both checks come before either claim, so a trace that cannot be written is refused before
    // the journal is claimed.
    if (options.recordPath && !writable(options.recordPath, "journal")) return ExitFailure;
    if (options.tracePath && !writable(options.tracePath, "trace")) return ExitFailure;
    if (options.recordPath && !claimLineFile(gameJournal.record, options.recordPath, "journal")) return ExitFailure;
    if (options.tracePath && !claimLineFile(gameJournal.trace, options.tracePath, "trace")) return ExitFailure;
    gameJournal.networked = options.networked;
    if (options.recordPath) gameJournal.recordPath = options.recordPath;
    if (options.tracePath) gameJournal.tracePath = options.tracePath;
    return 0;
}

// Needs gameJournal.seed settled by matchSeed first: openGameJournal leaves it zero, and the
// header written here would carry that zero.
bool createGameJournalFiles()
{
    if (!gameJournal.recordPath.empty()) {
        if (!openLineFile(gameJournal.record)) return false;
        // A networked match's header waits for the host's seed; the replay
        // of one is written again as what it is.
        if (!gameJournal.networked) {
            char line[JournalLineCapacity];
            appendLine(gameJournal.record, line,
                       gameJournal.replayingTwoPlayers ? formatTwoPlayerHeader(line, gameJournal.seed)
                                                       : formatJournalHeader(line, gameJournal.seed));
            writePendingLines(gameJournal.record);
        }
    }
    if (!gameJournal.tracePath.empty()) {
        if (!openLineFile(gameJournal.trace)) return false;
        // A networked match's sounds are the confirmed ticks' (journalConfirmedTick).
        if (!gameJournal.networked) soundPlayListener = traceSound;
    }
    return true;
}

unsigned matchSeed()
{
    gameJournal.seed = gameJournal.replaying ? gameJournal.replaySeed : static_cast<unsigned>(std::time(nullptr));
    return gameJournal.seed;
}

bool readTickInput()
{
    if (gameJournal.replaying) {
        if (gameJournal.replayNext >= gameJournal.replayTicks.size() || escapeHeldLive()) return false;
        const JournalTick& tick = gameJournal.replayTicks[gameJournal.replayNext++];
        std::uint8_t keys[256];
        keysOfMask(tick.mask, keys);
        // Takes the same way in as live input, so the current keys become the previous ones. A
        // button absent from one tick's mask and present in the next is therefore newlyPressed in
        // the second, as in live play.
        takeReading(keys, tick.x, tick.y);
    } else {
        sampleKeyboard();
    }
    if (gameJournal.record.file) {
        char line[JournalLineCapacity];
        // Built from the snapshot after the reading, so live and replayed input are recorded
        // alike. maskOfKeys keeps the six keys of its table and drops the rest.
        const JournalTick read{keyboard.cursorX, keyboard.cursorY, maskOfKeys(keyboard.currentKeys)};
        appendLine(gameJournal.record, line, formatJournalTick(line, read));
    }
    return true;
}

void beginTwoPlayerJournal(unsigned seed)
{
    gameJournal.seed = seed;
    if (!gameJournal.record.file) return;
    char line[JournalLineCapacity];
    appendLine(gameJournal.record, line, formatTwoPlayerHeader(line, seed));
    writePendingLines(gameJournal.record);
}

// Does endTick's work as well: it counts the tick and writes the lines out, so calling endTick for
// the same tick would count it twice. The trace gets the tick's sounds first, then the state
// passed in as after.
void journalConfirmedTick(const JournalTick readings[2], const int* soundSlots, const int* soundVolumes, int soundCount,
                          const GameState& after)
{
    if (gameJournal.record.file) {
        char line[JournalLineCapacity];
        appendLine(gameJournal.record, line, formatTwoPlayerTick(line, readings));
    }
    if (gameJournal.trace.file) {
        char line[TraceLineCapacity];
        for (int i = 0; i < soundCount; ++i)
            appendLine(gameJournal.trace, line, formatTraceSound(line, soundSlots[i], soundVolumes[i]));
        appendLine(gameJournal.trace, line, formatTraceStateOf(line, gameJournal.ticksRun, after));
    }
    gameJournal.ticksRun += 1;
    writePendingLines(gameJournal.record);
    writePendingLines(gameJournal.trace);
}

// The readings go to the caller and not through takeReading, so the keyboard snapshot does not
// change. On false, readings is left as it was.
bool readTwoPlayerReplay(JournalTick readings[2])
{
    if (gameJournal.replayNext >= gameJournal.replayPairs.size() || escapeHeldLive()) return false;
    const TwoReadings& pair = gameJournal.replayPairs[gameJournal.replayNext++];
    readings[0] = pair.readings[0];
    readings[1] = pair.readings[1];
    if (gameJournal.record.file) {
        char line[JournalLineCapacity];
        appendLine(gameJournal.record, line, formatTwoPlayerTick(line, readings));
    }
    return true;
}

void endTick()
{
    if (gameJournal.trace.file) {
        char line[TraceLineCapacity];
        appendLine(gameJournal.trace, line, formatTraceState(line, gameJournal.ticksRun));
    }
    // Raised after the trace line is made, so the first tick after openGameJournal is numbered 0
    // there.
    gameJournal.ticksRun += 1;
    writePendingLines(gameJournal.record);
    writePendingLines(gameJournal.trace);
}

bool closeGameJournal()
{
    soundPlayListener = nullptr;
    // Each close has its own statement: joined directly by &&, a failed first close would skip the
    // second.
    const bool recorded = closeLineFile(gameJournal.record);
    const bool traced = closeLineFile(gameJournal.trace);
    return recorded && traced;
}
