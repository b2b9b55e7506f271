// The overlay's rows for every phase: texts, rectangles, flags, colours,
// fonts, and the bands' vertices.
#include <climits>

#include "render/match_view.h"
#include "render/overlay.h"
#include "render_fixture.h"

namespace {

using Overlay = RenderTest;

// One row of the overlay as the recording shows it.
struct Row {
    // Tells expectedCalls which recorded calls the row turns into: a band becomes two calls, a
    // text one. Format, font and text are unused in a band.
    bool band;
    // A band: left, top, right, bottom and its colour. A text: rectangle,
    // format, colour, font slot and the text.
    double left, top, right, bottom;
    std::uint32_t format;
    D3DCOLOR colour;
    // Index into graphics.fonts. It is turned into an object number only in expectedCalls, so a
    // table of rows can be written before the fonts exist.
    int font;
    std::string text;
};

// A band row; the fields that belong to texts are filled with zeros and an empty string.
Row band(double left, double top, double right, double bottom, D3DCOLOR colour)
{
    return {true, left, top, right, bottom, 0, colour, 0, ""};
}
// Text aligned to the left edge of its rectangle, which runs on to the window's bottom right
// corner at 800, 600. Only the left and top edges vary.
Row leftText(std::string text, double left, double top, D3DCOLOR colour, int font)
{
    return {false, left, top, 800, 600, DT_LEFT, colour, font, std::move(text)};
}
// Text aligned to the right edge of its rectangle, which starts at x = 0. A right edge of 790
// leaves a margin of 10 in the 800-wide window.
Row rightText(std::string text, double right, double top, D3DCOLOR colour, int font)
{
    return {false, 0, top, right, 600, DT_RIGHT, colour, font, std::move(text)};
}
// Text centred between left and right. The tables pass 0 and 800, which centres it in the window.
Row centredText(std::string text, double left, double right, double top, D3DCOLOR colour, int font)
{
    return {false, left, top, right, 600, DT_CENTER, colour, font, std::move(text)};
}

// Turns rows into the calls drawOverlay must record, in row order. It reads the device and font
// numbers from graphics, so it has to run after startGraphics and while the fonts are still in
// their slots.
std::vector<ExpectedCall> expectedCalls(const std::vector<Row>& rows)
{
    const int device = recordedObjectId(graphics.device);
    // The vertex format is set once, ahead of the rows, and is expected even when there are none.
    // 0x144 combines a transformed position, a diffuse colour and one set of texture coordinates.
    std::vector<ExpectedCall> calls{{"SetVertexShader", device, {0x144}}};
    for (const Row& row : rows) {
        if (row.band) {
            // A double holds any 32-bit colour exactly, so comparing it loses no bits.
            double c = row.colour;
            // Texture stage 0 is emptied before a band, so that a texture left there cannot colour
            // it.
            calls.push_back({"SetTexture", device, {0, 0}});
            // A fan of two triangles with 28 bytes per vertex, then seven numbers for each corner:
            // x, y, z, reciprocal w, colour, u and v. The corners run right top, right bottom,
            // left bottom, left top; another starting corner would fail although the band looked
            // the same.
            calls.push_back({"DrawPrimitiveUP", device, {D3DPT_TRIANGLEFAN,
                                                         2,
                                                         28,
                                                         row.right,
                                                         row.top,
                                                         0,
                                                         1,
                                                         c,
                                                         1,
                                                         0,
                                                         row.right,
                                                         row.bottom,
                                                         0,
                                                         1,
                                                         c,
                                                         1,
                                                         1,
                                                         row.left,
                                                         row.bottom,
                                                         0,
                                                         1,
                                                         c,
                                                         0,
                                                         1,
                                                         row.left,
                                                         row.top,
                                                         0,
                                                         1,
                                                         c,
                                                         0,
                                                         0}});
        } else {
            // The call is recorded on the font object, not on the device. The -1 is the character
            // count, which tells DrawText to find the end of the string itself.
            calls.push_back({"DrawTextA",
                             recordedObjectId(graphics.fonts[row.font]),
                             {-1, 1, row.left, row.top, row.right, row.bottom, double(row.format), double(row.colour)},
                             row.text});
        }
    }
    return calls;
}

// Draws each phase once and compares the whole recording with its rows, so order counts: the
// title's half-transparent copy at x = 14 must come before the solid one at x = 10, which then
// lies on top, and a band must come before its text.
TEST_F(Overlay, EveryPhaseDrawsItsRowsInOrder)
{
    // Taken from the code under test, so this table fixes the notice's place, colour and font but
    // not its wording.
    const std::string notice = titleNotice;
    struct Case {
        const char* name;
        // An int and not a GamePhase, so that the last row can hold 5, a phase for which no row is
        // drawn.
        int phase;
        // The frame rate shows up in the play phase as a percentage of 50: 43 frames give 43 * 100
        // / 50 = 86%. The scores reach down to INT_MIN, whose 11 characters are the longest an int
        // can print.
        int playerScore, computerScore, framesPerSecond;
        std::vector<Row> rows;
    } cases[] = {
        {"title",
         Title,
         0,
         0,
         50,
         {leftText("VANTAR", 14, 10, 0x7864c8ff, FontLarge), leftText("VANTAR", 10, 10, 0xff64c8ff, FontLarge),
          leftText("version 0.8", 10, 70, 0xff64c8ff, FontSmall),
          rightText("Press left button when ready", 790, 50, 0xff00ff00, FontSmall),
          rightText(notice, 790, 570, 0xffffffff, FontSmall)}},
        {"start",
         Start,
         0,
         0,
         50,
         {band(0, 260, 800, 320, 0x64000000), centredText("START", 0, 800, 260, 0xffffffff, FontLarge)}},
        {"play at full pace",
         Play,
         3,
         2,
         50,
         {leftText("PLAYER 3 - 2 COMPUTER", 10, 10, 0xff00ff00, FontSmall),
          rightText("processing speed 100%", 790, 10, 0xa0ffffff, FontSmall)}},
        {"play slowed down",
         Play,
         0,
         6,
         43,
         {leftText("PLAYER 0 - 6 COMPUTER", 10, 10, 0xff00ff00, FontSmall),
          rightText("processing speed 86%", 790, 10, 0xa0ffffff, FontSmall)}},
        {"goal",
         Goal,
         3,
         2,
         50,
         {band(0, 260, 800, 320, 0x64000000),
          centredText("  PLAYER 3 - 2 COMPUTER", 0, 800, 260, 0xffffffff, FontLarge)}},
        {"goal with the widest numbers",
         Goal,
         INT_MIN,
         INT_MIN,
         50,
         {band(0, 260, 800, 320, 0x64000000),
          centredText("  PLAYER -2147483648 - -2147483648 COMPUTER", 0, 800, 260, 0xffffffff, FontLarge)}},
        {"player wins",
         MatchOver,
         7,
         5,
         50,
         {band(0, 220, 800, 350, 0xa0ffffff), centredText("Game,set and match to", 0, 800, 220, 0xff000000, FontLarge),
          centredText("PLAYER", 0, 800, 290, 0xff000000, FontLarge)}},
        {"equal scores go to the computer",
         MatchOver,
         7,
         7,
         50,
         {band(0, 220, 800, 350, 0xa0ffffff), centredText("Game,set and match to", 0, 800, 220, 0xff000000, FontLarge),
          centredText("COMPUTER", 0, 800, 290, 0xff000000, FontLarge)}},
        {"computer wins",
         MatchOver,
         4,
         7,
         50,
         {band(0, 220, 800, 350, 0xa0ffffff), centredText("Game,set and match to", 0, 800, 220, 0xff000000, FontLarge),
          centredText("COMPUTER", 0, 800, 290, 0xff000000, FontLarge)}},
        {"an unknown phase", 5, 1, 1, 50, {}},
    };
    const std::uint32_t counts[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first because startGraphics runs initGraphics, which fills the graphics
        // record anew for each row.
        resetGame();
        startGraphics(false, counts);
        gameState.phase = static_cast<GamePhase>(c.phase);
        gameState.playerScore = c.playerScore;
        gameState.computerScore = c.computerScore;
        drawOverlay(c.framesPerSecond);
        // Comparing the returned index with the size of the recording rejects any call after the
        // last expected row.
        EXPECT_EQ(expectCalls(0, expectedCalls(c.rows)), recordedCalls().size());
    }
}

// A networked match names the sides from each player's end: the host's
// score is the near racket's, the guest's the far one's.
TEST_F(Overlay, ANetworkedMatchNamesYouAndYourOpponentFromEachEnd)
{
    const std::string notice = titleNotice;
    struct Case {
        const char* name;
        // 0 is the host and 1 the guest. The stored scores are the same at both ends and only
        // their display is swapped: 3 and 2 read YOU 3 - 2 OPPONENT on the host and YOU 2 - 3
        // OPPONENT on the guest.
        int ownRacket;
        int phase;
        int playerScore, computerScore;
        // Null draws no notice. With a text, its band and the centred line come after the rows of
        // the phase, on top of them.
        const char* noticeText;
        std::vector<Row> rows;
    } cases[] = {
        {"title of the host",
         0,
         Title,
         0,
         0,
         nullptr,
         {leftText("VANTAR", 14, 10, 0x7864c8ff, FontLarge), leftText("VANTAR", 10, 10, 0xff64c8ff, FontLarge),
          leftText("version 0.8", 10, 70, 0xff64c8ff, FontSmall),
          rightText("room K7PQ3MX - waiting for your opponent", 790, 50, 0xff00ff00, FontSmall),
          rightText(notice, 790, 570, 0xffffffff, FontSmall)}},
        {"play, host",
         0,
         Play,
         3,
         2,
         nullptr,
         {leftText("YOU 3 - 2 OPPONENT", 10, 10, 0xff00ff00, FontSmall),
          rightText("processing speed 100%", 790, 10, 0xa0ffffff, FontSmall)}},
        {"play, guest",
         1,
         Play,
         3,
         2,
         nullptr,
         {leftText("YOU 2 - 3 OPPONENT", 10, 10, 0xff00ff00, FontSmall),
          rightText("processing speed 100%", 790, 10, 0xa0ffffff, FontSmall)}},
        {"goal, guest",
         1,
         Goal,
         1,
         4,
         nullptr,
         {band(0, 260, 800, 320, 0x64000000), centredText("  YOU 4 - 1 OPPONENT", 0, 800, 260, 0xffffffff, FontLarge)}},
        {"the host wins, on the host",
         0,
         MatchOver,
         7,
         5,
         nullptr,
         {band(0, 220, 800, 350, 0xa0ffffff), centredText("Game,set and match to", 0, 800, 220, 0xff000000, FontLarge),
          centredText("YOU", 0, 800, 290, 0xff000000, FontLarge)}},
        {"the host wins, on the guest",
         1,
         MatchOver,
         7,
         5,
         nullptr,
         {band(0, 220, 800, 350, 0xa0ffffff), centredText("Game,set and match to", 0, 800, 220, 0xff000000, FontLarge),
          centredText("YOUR OPPONENT", 0, 800, 290, 0xff000000, FontLarge)}},
        {"the other player left",
         1,
         Play,
         0,
         1,
         "the other player left",
         {leftText("YOU 1 - 0 OPPONENT", 10, 10, 0xff00ff00, FontSmall),
          rightText("processing speed 100%", 790, 10, 0xa0ffffff, FontSmall), band(0, 420, 800, 460, 0xa0000000),
          centredText("the other player left", 0, 800, 425, 0xffffffff, FontSmall)}},
    };
    const std::uint32_t counts[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGame();
        startGraphics(false, counts);
        // Set anew for every row, since resetGame does not touch matchView. The room line is given
        // to all rows but is expected in the title alone.
        matchView = MatchView{true, c.ownRacket, 0.5f, 4.6f, "room K7PQ3MX - waiting for your opponent", c.noticeText};
        gameState.phase = static_cast<GamePhase>(c.phase);
        gameState.playerScore = c.playerScore;
        gameState.computerScore = c.computerScore;
        drawOverlay(50);
        EXPECT_EQ(expectCalls(0, expectedCalls(c.rows)), recordedCalls().size());
    }
    // Back to the default, because matchView outlives this test and resetGame would leave it
    // networked for the tests that run later in the same process.
    matchView = MatchView{};
}

TEST_F(Overlay, EmptyFontSlotsDrawNoTextButTheBandsStay)
{
    const std::uint32_t counts[3] = {1, 1, 1};
    startGraphics(false, counts);
    // The fonts are released after the start-up, which makes both of them, so the overlay meets
    // empty slots on a working device.
    releaseFont(FontSmall);
    releaseFont(FontLarge);
    // Drops the two font releases from the recording, leaving what the loop draws.
    clearRecordedCalls();
    // The recording is not cleared between phases, so the counts below are sums over all five.
    for (GamePhase phase : {Title, Start, Play, Goal, MatchOver}) {
        gameState.phase = phase;
        drawOverlay(0);
    }
    EXPECT_EQ(callsNamed("DrawTextA").size(), 0u);
    // One band each for Start, Goal and MatchOver; Title and Play have none.
    EXPECT_EQ(callsNamed("DrawPrimitiveUP").size(), 3u);
}

// Calls drawBand directly, with components outside 0 to 255, and compares the packed colour and
// the corners.
TEST_F(Overlay, ABandTakesTheLowByteOfEachColourComponent)
{
    const std::uint32_t counts[3] = {1, 1, 1};
    startGraphics(false, counts);
    // The edges come first, as left, top, right and bottom, followed by red, green, blue and
    // alpha.
    drawBand(1.5f, 2.5f, 3.5f, 4.5f, 0x1ff, -1, 0x100, 0x180);
    // Low bytes packed as alpha, red, green, blue: 0x180 gives 80, 0x1ff gives ff, -1 gives ff and
    // 0x100 gives 00. A clamp would have turned 0x100 into ff and -1 into 00.
    const double c = 0x80ffff00;
    const int device = id(graphics.device);
    // The call comes first in the recording, so drawBand does not set the vertex format itself;
    // drawOverlay does that before its rows.
    EXPECT_EQ(expectCalls(0, {{"SetTexture", device, {0, 0}}}), 1u);
    std::vector<GraphicsCall> drawn = callsNamed("DrawPrimitiveUP");
    ASSERT_EQ(drawn.size(), 1u);
    // The format was not set here: the recording reads no vertices then.
    EXPECT_EQ(drawn[0].numbers, (std::vector<double>{D3DPT_TRIANGLEFAN, 2, 28}));
    // Without this the first draw would still be found and the count below would be 2.
    clearRecordedCalls();
    // Once the format is known, the recording lists the vertices after the three leading numbers.
    graphics.device->SetVertexShader(0x144);
    drawBand(1.5f, 2.5f, 3.5f, 4.5f, 0x1ff, -1, 0x100, 0x180);
    drawn = callsNamed("DrawPrimitiveUP");
    ASSERT_EQ(drawn.size(), 1u);
    // Same corner order as in expectedCalls. The halves are exact in a float, so they compare
    // exactly, and they show that the edges are not rounded to whole pixels.
    EXPECT_EQ(drawn[0].numbers, (std::vector<double>{D3DPT_TRIANGLEFAN,
                                                     2,
                                                     28,
                                                     3.5,
                                                     2.5,
                                                     0,
                                                     1,
                                                     c,
                                                     1,
                                                     0,
                                                     3.5,
                                                     4.5,
                                                     0,
                                                     1,
                                                     c,
                                                     1,
                                                     1,
                                                     1.5,
                                                     4.5,
                                                     0,
                                                     1,
                                                     c,
                                                     0,
                                                     1,
                                                     1.5,
                                                     2.5,
                                                     0,
                                                     1,
                                                     c,
                                                     0,
                                                     0}));
}

}  // namespace
