// vantar-sim [--seed N] [--frames N] [--input FILE]
//
// Replays a match without window, graphics or sound device. Input: one line
// a frame, "X Y MASK" (cursor position, inputs held). Output: every sound
// call as "sound SLOT VOLUME", and the match state after each frame.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "sound/sound_effects.h"
#include "tools/sim_runner.h"

namespace {

constexpr int BadUsage = 2;
constexpr std::size_t LongestLine = 4096;

int reportSound(int slot, int volume)
{
    std::printf("sound %d %d\n", slot, volume);
    return 1;
}

[[noreturn]] void fail(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vantar-sim: %s\n", message.c_str());
    std::exit(BadUsage);
}

void usage()
{
    std::printf("usage: vantar-sim [--seed N] [--frames N] [--input FILE]\n"
                "Reads one line per frame, \"X Y MASK\": the cursor position and the inputs held\n"
                "(1 left button, 2 Up, 4 Down, 8 Left, 16 Right, 32 Escape).\n");
}

// A whole decimal number within [low, high], nothing else.
bool parseNumber(const char* text, long long low, long long high, long long* value)
{
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

enum class LineRead { Line, End, TooLong, Binary };

LineRead readLine(std::FILE* in, std::string* line)
{
    line->clear();
    int c = std::getc(in);
    if (c == EOF) return LineRead::End;
    bool tooLong = false;
    bool binary = false;
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
        if (c == '\0') binary = true;
        if (line->size() < LongestLine)
            line->push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (tooLong) return LineRead::TooLong;
    if (binary) return LineRead::Binary;
    return LineRead::Line;
}

// "X Y MASK", or an empty line for the centred cursor and nothing held.
bool parseFrameLine(const std::string& line, int* x, int* y, int* mask)
{
    const char* p = line.c_str();
    int* fields[3] = {x, y, mask};
    *x = 400;
    *y = 300;
    *mask = 0;
    int count = 0;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r') ++p;
        if (count == 3) return false;
        long long value = 0;
        if (!parseNumber(std::string(start, p).c_str(), INT_MIN, INT_MAX, &value)) return false;
        *fields[count++] = static_cast<int>(value);
    }
    return count == 0 || count == 3;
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
            if (!parseNumber(value, 0, UINT_MAX, &number)) fail("--seed takes a whole number from 0 to 4294967295");
            seed = static_cast<unsigned>(number);
            seeded = true;
        } else if (option == "--frames") {
            if (!parseNumber(value, 0, LLONG_MAX, &number)) fail("--frames takes a whole number, 0 or more");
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

    startSimulation(seeded ? seed : static_cast<unsigned>(std::time(nullptr)));
    soundLibrary = SoundLibrary{};
    soundLibrary.DSplay = reportSound;

    bool inputEnded = false;
    std::string line;
    for (long long frame = 0; frames < 0 || frame < frames; ++frame) {
        int x = 400, y = 300, mask = 0;
        if (!inputEnded) {
            LineRead read = readLine(in, &line);
            const std::string where = "line " + std::to_string(frame + 1);
            if (read == LineRead::End) {
                inputEnded = true;
                if (frames < 0) break;
            } else if (read == LineRead::TooLong) {
                fail(where + ": longer than " + std::to_string(LongestLine) + " characters");
            } else if (read == LineRead::Binary || !parseFrameLine(line, &x, &y, &mask)) {
                fail(where + ": expected three integers \"X Y MASK\"");
            }
        }
        const bool escape = simulateFrame(x, y, mask);
        printSimState(stdout, static_cast<long>(frame));
        if (escape) break;
    }
    if (std::fflush(stdout) != 0) return 1;
    return 0;
}
