// The two-dimensional layer over the scene: title texts, banners, score
// line and speed meter.
#pragma once
#include <cstdint>

// A band's vertex, format XYZRHW | DIFFUSE | TEX1, 28 bytes.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

extern char textBuffer[100];
extern const char* const versionText;
extern const char* const titleNotice;

void drawTextLeft(const char* text, int left, int top, std::uint32_t colour, int fontSlot);
void drawTextRight(const char* text, int right, int top, std::uint32_t colour, int fontSlot);
void drawTextCentred(const char* text, int left, int right, int top, std::uint32_t colour, int fontSlot);
void drawBand(float left, float top, float right, float bottom, int red, int green, int blue, int alpha);
// `framesPerSecond`: the speed meter's last count, shown in Play.
void drawOverlay(std::int32_t framesPerSecond);
