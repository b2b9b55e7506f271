/*
 * Turns lines of text into journal headers and tick readings, and formats the same lines for
 * writing. Reading goes up in steps: characters are gathered into a line, a line is counted or
 * taken back from hold, a bad one is turned into an error, and the rest is split into words and
 * parsed as numbers. What must last between calls is kept in the caller's JournalReader, so the
 * header is read first: that call clears the hold and, when it finds a header, sets the version.
 */
#include "app/journal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "app/input.h"

namespace {

const char* const JournalMagic = "vantar-journal";

// Stops at the limit: a line without end (`--replay /dev/zero`, a stream
// that never sends a newline) is refused there, never read for ever.
LineRead readLine(std::FILE* in, std::string* line)
{
    line->clear();
    int c = std::getc(in);
    // Only an end before the first character counts as End: a last line without a newline is still
    // returned, and an empty line is Text of length 0.
    if (c == EOF) return LineRead::End;
    bool binary = false;
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
        // Tested before the character is stored, so 4096 characters pass and the 4097th refuses
        // the line. The rest stays unread in the file.
        if (line->size() == LongestJournalLine) return LineRead::TooLong;
        // Noted here because wordsOf stops at a NUL: "1 2 3", a NUL and more text would otherwise
        // pass as three good numbers.
        if (c == '\0') binary = true;
        line->push_back(static_cast<char>(c));
    }
    if (binary) return LineRead::Binary;
    return LineRead::Text;
}

// The carriage return is included so that lines ending in CR LF split like those ending in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line, split at spaces, tabs and carriage returns.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    const char* p = line.c_str();
    while (true) {
        while (isBlank(*p)) ++p;
        // Tested after the blanks are skipped, so trailing blanks add no empty word and a blank
        // line gives no words.
        if (!*p) break;
        const char* start = p;
        while (*p && !isBlank(*p)) ++p;
        words.emplace_back(start, p);
    }
    return words;
}

JournalRead bad(JournalReader& reader, const std::string& what)
{
    reader.error = "line " + std::to_string(reader.lineNumber) + ": " + what;
    return JournalRead::Bad;
}

// Said as what it is wherever it comes: a first line that long is neither
// a header nor a tick, and "not a journal" would hide why.
JournalRead tooLong(JournalReader& reader)
{
    return bad(reader, "longer than " + std::to_string(LongestJournalLine) + " characters");
}

// Reads the next line, or takes the one the header reader held back.
LineRead nextLine(JournalReader& reader)
{
    if (reader.lineHeld) {
        reader.lineHeld = false;
        return reader.heldRead;
    }
    reader.lineNumber += 1;
    return readLine(reader.file, &reader.line);
}

// The next line of ticks: Tick when it is text, End, or Bad for a line too
// long or with binary data.
JournalRead nextTickLine(JournalReader& reader)
{
    const LineRead read = nextLine(reader);
    if (read == LineRead::End) return JournalRead::End;
    if (read == LineRead::TooLong) return tooLong(reader);
    if (read == LineRead::Binary) return bad(reader, "binary data, not a line of text");
    return JournalRead::Tick;
}

}  // namespace

bool parseWholeNumber(const char* text, long long low, long long high, long long* value)
{
    // strtoll would convert nothing here, leave end at the terminator and return 0, so empty text
    // would pass as zero.
    if (!*text) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // refuse a good number.
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

JournalRead readJournalHeader(JournalReader& reader, unsigned* seed)
{
    reader.lineHeld = false;
    const LineRead read = nextLine(reader);
    if (read == LineRead::TooLong) return tooLong(reader);
    // End and Binary give no words and so lead to NoHeader; heldRead keeps them, and the first
    // tick read then answers End or Bad.
    const std::vector<std::string> words = read == LineRead::Text ? wordsOf(reader.line) : std::vector<std::string>{};
    if (words.empty() || words[0] != JournalMagic) {
        reader.heldRead = read;
        reader.lineHeld = true;
        return JournalRead::NoHeader;
    }
    // Tested before the four-word form below, which a version 2 header with its six words would
    // fail.
    if (words.size() >= 2 && words[1] == std::to_string(TwoPlayerJournalVersion)) {
        if (words.size() != 6 || words[2] != "seed" || words[4] != "players" || words[5] != "2")
            return bad(reader,
                       "a journal of version 2 begins \"" + std::string(JournalMagic) + " 2 seed N players 2\"");
        long long number = 0;
        if (!parseWholeNumber(words[3].c_str(), 0, UINT_MAX, &number))
            return bad(reader, "the seed must be a whole number from 0 to 4294967295");
        *seed = static_cast<unsigned>(number);
        reader.version = TwoPlayerJournalVersion;
        return JournalRead::Header;
    }
    if (words.size() != 4 || words[2] != "seed") return bad(reader, "expected \"" + journalHeaderForm() + "\"");
    // The form was checked first, so "vantar-journal 3 seed 5" is told about its version, while
    // "vantar-journal 3" is told the expected form.
    if (words[1] != std::to_string(JournalVersion))
        return bad(reader,
                   "journal version " + words[1] + ", and this build reads version " + std::to_string(JournalVersion));
    long long number = 0;
    if (!parseWholeNumber(words[3].c_str(), 0, UINT_MAX, &number))
        return bad(reader, "the seed must be a whole number from 0 to 4294967295");
    *seed = static_cast<unsigned>(number);
    reader.version = JournalVersion;
    return JournalRead::Header;
}

JournalRead readJournalTick(JournalReader& reader, JournalTick* tick)
{
    const JournalRead read = nextTickLine(reader);
    if (read != JournalRead::Tick) return read;

    const char* const malformed = "expected three integers \"X Y MASK\"";
    const std::vector<std::string> words = wordsOf(reader.line);
    *tick = JournalTick{CursorCentreX, CursorCentreY, 0};
    // A line with no words keeps the default just set.
    if (words.empty()) return JournalRead::Tick;
    if (words.size() != 3) return bad(reader, malformed);
    // Parsed wider than int, so that 2147483648 is refused by the range check instead of being
    // changed by the cast.
    long long values[3];
    for (int i = 0; i < 3; ++i)
        if (!parseWholeNumber(words[i].c_str(), INT_MIN, INT_MAX, &values[i])) return bad(reader, malformed);
    *tick = JournalTick{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])};
    return JournalRead::Tick;
}

JournalRead readTwoPlayerTick(JournalReader& reader, JournalTick both[2])
{
    const JournalRead read = nextTickLine(reader);
    if (read != JournalRead::Tick) return read;
    const char* const malformed = "expected six integers \"X Y MASK X Y MASK\"";
    const std::vector<std::string> words = wordsOf(reader.line);
    // This also refuses a blank line, which has 0 words.
    if (words.size() != 6) return bad(reader, malformed);
    long long values[6];
    for (int i = 0; i < 6; ++i)
        if (!parseWholeNumber(words[i].c_str(), INT_MIN, INT_MAX, &values[i])) return bad(reader, malformed);
    // Reached once all six numbers are good, so a bad line leaves both readings as they were. Side
    // 1 takes values 3 to 5.
    for (int side = 0; side < 2; ++side)
        both[side] = JournalTick{static_cast<int>(values[3 * side]), static_cast<int>(values[3 * side + 1]),
                                 static_cast<int>(values[3 * side + 2])};
    return JournalRead::Tick;
}

std::string journalHeaderForm() { return std::string(JournalMagic) + " " + std::to_string(JournalVersion) + " seed N"; }

int formatJournalHeader(char line[JournalLineCapacity], unsigned seed)
{
    return std::snprintf(line, JournalLineCapacity, "%s %d seed %u\n", JournalMagic, JournalVersion, seed);
}

int formatJournalTick(char line[JournalLineCapacity], const JournalTick& tick)
{
    return std::snprintf(line, JournalLineCapacity, "%d %d %d\n", tick.x, tick.y, tick.mask);
}

int formatTwoPlayerHeader(char line[JournalLineCapacity], unsigned seed)
{
    return std::snprintf(line, JournalLineCapacity, "%s %d seed %u players 2\n", JournalMagic, TwoPlayerJournalVersion,
                         seed);
}

int formatTwoPlayerTick(char line[JournalLineCapacity], const JournalTick both[2])
{
    // The longest such line fits: six numbers of 11 characters, as in -2147483648, five spaces,
    // the newline and the NUL make 73 of the 80.
    return std::snprintf(line, JournalLineCapacity, "%d %d %d %d %d %d\n", both[0].x, both[0].y, both[0].mask,
                         both[1].x, both[1].y, both[1].mask);
}
