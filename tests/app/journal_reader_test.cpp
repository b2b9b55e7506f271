// The journal reader against lines that never end: it refuses a line once
// it passes its length limit, without waiting for a newline or the end of
// the input that may never come.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/journal.h"

namespace {

// A pipe holding `text`, its writing end kept open: a reader that waited
// for more would wait for ever.
struct OpenPipe {
    std::FILE* read;
    int write;
};

OpenPipe pipeHolding(const std::string& text)
{
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return OpenPipe{fdopen(ends[0], "rb"), ends[1]};
}

TEST(JournalReaderTest, ALineWithoutEndIsRefusedAtItsLimit)
{
    const std::string tooLong = "line 1: longer than 4096 characters";
    struct Case {
        const char* name;
        std::string text;
        bool header;  // read as the first line of a journal, else as a tick
        std::string error;
    };
    const std::string longest(LongestJournalLine, ' ');
    for (const Case& c : {
             Case{"spaces, no newline yet, as a tick", longest + "  ", false, tooLong},
             Case{"spaces, no newline yet, as the first line", longest + "  ", true, tooLong},
             Case{"NUL bytes, as /dev/zero gives", std::string(LongestJournalLine + 1, '\0'), true, tooLong},
             // At the limit exactly the line is whole, and read as a line.
             Case{"the longest line", longest + "\n", false, ""},
         }) {
        SCOPED_TRACE(c.name);
        OpenPipe in = pipeHolding(c.text);
        ASSERT_NE(in.read, nullptr);
        JournalReader reader{};
        reader.file = in.read;
        JournalTick tick{};
        unsigned seed = 0;
        alarm(10);  // a reader waiting for the rest fails here, not in ctest's timeout
        const JournalRead read = c.header ? readJournalHeader(reader, &seed) : readJournalTick(reader, &tick);
        if (c.error.empty()) {
            EXPECT_EQ(read, JournalRead::Tick) << reader.error;
        } else {
            EXPECT_EQ(read, JournalRead::Bad);
            EXPECT_EQ(reader.error, c.error);
        }
        alarm(0);
        std::fclose(in.read);
        close(in.write);
    }
}

}  // namespace
