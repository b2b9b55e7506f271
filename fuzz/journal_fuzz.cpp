// libFuzzer target: the match journal's reader on any bytes, as vantar-sim
// reads them (a header or none, then tick lines). A refusal names a line of
// the file; what is read, written again as a journal, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/journal.h"

namespace {

// One full pass over a journal: the ticks read, the result that stopped the reading, and the
// reader's line number and error text at that point.
struct Reading {
    bool headed;
    unsigned seed;
    std::vector<JournalTick> ticks;
    JournalRead end;
    long lineNumber;
    std::string error;
};

Reading readAll(const void* data, std::size_t size)
{
    Reading out{};
    // fmemopen may refuse a size of zero, so an empty input is read from an empty temporary file
    // instead.
    std::FILE* file = size ? fmemopen(const_cast<void*>(data), size, "rb") : std::tmpfile();
    if (!file) __builtin_trap();
    JournalReader reader{};
    reader.file = file;
    out.end = readJournalHeader(reader, &out.seed);
    // Taken before the tick loop, which overwrites end with its own results.
    out.headed = out.end == JournalRead::Header;
    JournalTick tick{};
    if (out.end != JournalRead::Bad)
        while ((out.end = readJournalTick(reader, &tick)) == JournalRead::Tick) out.ticks.push_back(tick);
    std::fclose(file);
    out.lineNumber = reader.lineNumber;
    out.error = reader.error;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Reading first = readAll(data, size);
    if (first.end == JournalRead::Bad) {
        long lines = 1;
        for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
        // rfind from position 0 tests the prefix alone: the message must open with the same number
        // the reader holds.
        if (first.lineNumber < 1 || first.lineNumber > lines ||
            first.error.rfind("line " + std::to_string(first.lineNumber) + ": ", 0) != 0)
            __builtin_trap();
        return 0;
    }
    // Bad has returned above and Tick keeps the loop going, so this catches a stray Header among
    // the ticks.
    if (first.end != JournalRead::End) __builtin_trap();

    std::string written;
    char line[JournalLineCapacity];
    if (first.headed) written.append(line, static_cast<std::size_t>(formatJournalHeader(line, first.seed)));
    for (const JournalTick& tick : first.ticks)
        written.append(line, static_cast<std::size_t>(formatJournalTick(line, tick)));
    const Reading again = readAll(written.data(), written.size());
    if (again.end != JournalRead::End || again.headed != first.headed || again.seed != first.seed ||
        again.ticks.size() != first.ticks.size())
        __builtin_trap();
    // The sizes were found equal above, so one index serves both lists.
    for (std::size_t i = 0; i < first.ticks.size(); ++i)
        if (again.ticks[i].x != first.ticks[i].x || again.ticks[i].y != first.ticks[i].y ||
            again.ticks[i].mask != first.ticks[i].mask)
            __builtin_trap();
    return 0;
}
