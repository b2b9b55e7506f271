// The OpenGL backend's font atlas: finding a fixed-pitch face (font_family.h),
// rendering the printable ASCII glyphs once into a coverage atlas
// (SDL2_ttf), and laying a text out as screen quads over that atlas. None
// of it calls GL: the device uploads the atlas and draws the quads
// (gl_resources, gl_drawing).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/graphics_layer.h"

constexpr int FirstGlyph = 32;  // space
constexpr int LastGlyph = 126;  // tilde
constexpr int GlyphCount = LastGlyph - FirstGlyph + 1;

struct GlyphCell {
    int atlasX, atlasY;  // top left of the glyph's cell in the atlas
    int width, height;   // 0 x 0 for a glyph that leaves no ink (space)
    int advance;         // pen movement in pixels
};

struct FontAtlas {
    int cellHeight = 0;  // ascent plus descent, the line height
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, rows from the top
    GlyphCell glyphs[GlyphCount] = {};
};

// One vertex of a text quad, laid out as the screen vertex format
// XYZRHW | DIFFUSE | TEX1 (28 bytes), so text goes down the same path as
// the overlay's bands. u, v are normalised atlas coordinates.
struct TextVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// The face file for a font description: the face it names when that name is
// plain ASCII and installed, else "MS Gothic", else "DejaVu Sans Mono". Asks
// for each by name and accepts only an exact family match, because
// fontconfig always answers with something.
bool findFixedPitchFace(const LOGFONT& description, std::string* file);

// Opens the face at the point size whose line height (ascent plus descent)
// is cellHeight pixels, and renders glyphs 32 to 126 into the atlas.
bool buildFontAtlas(const char* file, int cellHeight, bool bold, bool italic, FontAtlas* atlas);

// The cell height a description asks for: lfHeight, either sign (negative
// is the character height, which for these faces is near enough the cell
// height to serve); 16 for 0.
int cellHeightOf(const LOGFONT& description);

// Moves out the face file and the atlas (at the description's own cell
// height) that prepareFont (graphics_layer.h) made ahead for the same face
// name, height, weight and slant; false when none was.
bool takePreparedFontAtlas(const LOGFONT& description, std::string* file, FontAtlas* atlas);

// Vertices needed to fill a width x height picture with glyph quads: a
// capacity that layoutText can never exceed for a rectangle inside it.
int textVertexCapacity(const FontAtlas& atlas, int width, int height);

// Lays out `count` characters (-1: up to the terminating zero), each line
// aligned left, right or centred in `rect` (DT_LEFT, DT_RIGHT, DT_CENTER),
// lines from the rectangle's top, a line break at '\n'. Writes six vertices
// (two triangles) per inked glyph that touches the rectangle, at most
// `capacity`; characters outside 32..126 advance like a space. Returns the
// vertex count; *lines gets the number of lines the text has (0 for an
// empty text).
int layoutText(const FontAtlas& atlas, const char* text, int count, const RECT& rect, std::uint32_t format,
               D3DCOLOR colour, TextVertex* vertices, int capacity, int* lines);
