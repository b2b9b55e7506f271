// The two-dimensional layer over the scene, one set of rows per phase.
#include "render/overlay.h"

#include <cstdio>

#include "game/game_state.h"
#include "render/graphics_resources.h"
#include "render/match_view.h"

// Scratch shared by the phases: Play fills it twice, so the score must be drawn before the speed
// text overwrites it.
char textBuffer[100];
const char* const versionText = "0.8";
const char* const titleNotice = "(c) 2026 VANTAR developers - move the mouse to play";

namespace {

// XYZRHW positions are already screen pixels, so the scene's camera and projection do not move the
// bands.
constexpr std::uint32_t ScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

// The colour of TitleBlue with alpha 0x78, 120 of 255, so about 47% covers what lies behind.
constexpr D3DCOLOR TitleShadow = 0x7864c8ff;
constexpr D3DCOLOR TitleBlue = 0xff64c8ff;
constexpr D3DCOLOR Green = 0xff00ff00;
constexpr D3DCOLOR White = 0xffffffff;
constexpr D3DCOLOR FaintWhite = 0xa0ffffff;
constexpr D3DCOLOR Black = 0xff000000;

// An empty font slot draws nothing.
void drawText(const char* text, const RECT& rect, std::uint32_t format, D3DCOLOR colour, int fontSlot)
{
    // A slot other than 0 or 1 draws nothing rather than indexing outside the fonts.
    if (fontSlot < 0 || fontSlot >= 2) return;
    ID3DXFont* font = graphics.fonts[fontSlot];
    if (font) font->DrawTextA(text, -1, &rect, format, colour);
}

}  // namespace

void drawTextLeft(const char* text, int left, int top, std::uint32_t colour, int fontSlot)
{
    // The rectangle only bounds the text: it runs to the lower right corner of the 800 by 600
    // picture.
    drawText(text, RECT{left, top, 800, 600}, DT_LEFT | DT_TOP, colour, fontSlot);
}

void drawTextRight(const char* text, int right, int top, std::uint32_t colour, int fontSlot)
{
    // The text ends at `right` and grows to the left, so 790 leaves a margin of 10 pixels.
    drawText(text, RECT{0, top, right, 600}, DT_RIGHT | DT_TOP, colour, fontSlot);
}

void drawTextCentred(const char* text, int left, int right, int top, std::uint32_t colour, int fontSlot)
{
    drawText(text, RECT{left, top, right, 600}, DT_CENTER | DT_TOP, colour, fontSlot);
}

void drawBand(float left, float top, float right, float bottom, int red, int green, int blue, int alpha)
{
    // Packed as alpha, red, green, blue. The masks keep a value from spilling into its neighbour:
    // white with alpha 160 gives 0xa0ffffff, while 256 would wrap to 0.
    std::uint32_t colour = (std::uint32_t(alpha) & 0xff) << 24 | (std::uint32_t(red) & 0xff) << 16 |
                           (std::uint32_t(green) & 0xff) << 8 | (std::uint32_t(blue) & 0xff);
    // Clockwise on the screen from the top right, since the frame's culling drops
    // counter-clockwise triangles. Depth 0 keeps the band in front of the scene.
    const ScreenVertex band[4] = {
        {right, top, 0.0f, 1.0f, colour, 1.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, colour, 1.0f, 1.0f},
        {left, bottom, 0.0f, 1.0f, colour, 0.0f, 1.0f},
        {left, top, 0.0f, 1.0f, colour, 0.0f, 0.0f},
    };
    // The scene binds the ground's texture last, and it would otherwise still apply to the band.
    graphics.device->SetTexture(0, nullptr);
    graphics.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, band, sizeof(ScreenVertex));
}

void drawOverlay(std::int32_t framesPerSecond)
{
    // drawBand relies on this format and does not set it; the scene has left its own format
    // behind.
    graphics.device->SetVertexShader(ScreenVertexFormat);
    switch (gameState.phase) {
    case Title:
        // A translucent copy 4 pixels to the right, then the face over it.
        drawTextLeft("VANTAR", 14, 10, TitleShadow, FontLarge);
        drawTextLeft("VANTAR", 10, 10, TitleBlue, FontLarge);
        std::snprintf(textBuffer, sizeof textBuffer, "version %s", versionText);
        drawTextLeft(textBuffer, 10, 70, TitleBlue, FontSmall);
        if (matchView.twoPlayers)
            drawTextRight(matchView.titleLine ? matchView.titleLine : "", 790, 50, Green, FontSmall);
        else drawTextRight("Press left button when ready", 790, 50, Green, FontSmall);
        drawTextRight(titleNotice, 790, 570, White, FontSmall);
        break;
    case Start:
        // Band before text, so that the letters are not dimmed by it.
        drawBand(0.0f, 260.0f, 800.0f, 320.0f, 0, 0, 0, 100);
        drawTextCentred("START", 0, 800, 260, White, FontLarge);
        break;
    case Play: {
        if (matchView.twoPlayers)
            std::snprintf(textBuffer, sizeof textBuffer, "YOU %d - %d OPPONENT", ownScore(), otherScore());
        else
            std::snprintf(textBuffer, sizeof textBuffer, "PLAYER %d - %d COMPUTER", gameState.playerScore,
                          gameState.computerScore);
        drawTextLeft(textBuffer, 10, 10, Green, FontSmall);
        // The full pace of 50 frames a second shows as 100%. Doubled in
        // unsigned arithmetic, so that no count can overflow.
        int speed = static_cast<int>(2u * static_cast<std::uint32_t>(framesPerSecond));
        // At 50 frames a second this reads 100%, at 25 it reads 50%; the doubled percent sign
        // prints one.
        std::snprintf(textBuffer, sizeof textBuffer, "processing speed %d%%", speed);
        drawTextRight(textBuffer, 790, 10, FaintWhite, FontSmall);
        break;
    }
    case Goal:
        drawBand(0.0f, 260.0f, 800.0f, 320.0f, 0, 0, 0, 100);
        if (matchView.twoPlayers)
            std::snprintf(textBuffer, sizeof textBuffer, "  YOU %d - %d OPPONENT", ownScore(), otherScore());
        else
            std::snprintf(textBuffer, sizeof textBuffer, "  PLAYER %d - %d COMPUTER", gameState.playerScore,
                          gameState.computerScore);
        drawTextCentred(textBuffer, 0, 800, 260, White, FontLarge);
        break;
    case MatchOver:
        drawBand(0.0f, 220.0f, 800.0f, 350.0f, 255, 255, 255, 160);
        drawTextCentred("Game,set and match to", 0, 800, 220, Black, FontLarge);
        // The test is strict, so equal scores would name the other side.
        if (matchView.twoPlayers)
            drawTextCentred(ownScore() > otherScore() ? "YOU" : "YOUR OPPONENT", 0, 800, 290, Black, FontLarge);
        else
            drawTextCentred(gameState.playerScore > gameState.computerScore ? "PLAYER" : "COMPUTER", 0, 800, 290, Black,
                            FontLarge);
        break;
    }
    // Drawn after the phase's own rows. It starts at 420, below the lowest banner, which ends at
    // 350.
    if (matchView.notice) {
        drawBand(0.0f, 420.0f, 800.0f, 460.0f, 0, 0, 0, 160);
        drawTextCentred(matchView.notice, 0, 800, 425, White, FontSmall);
    }
}

// Four floats, a colour and two floats: 16 + 4 + 8. Padding would shift the fields away from the
// vertex format.
static_assert(sizeof(ScreenVertex) == 28);
