// text_glyphs: where the game's fonts put the ink of one overlay text, so the
// end-to-end tests can read the texts off a screenshot. Lays the text out
// with the same face lookup, atlas and layout as the OpenGL backend and
// prints, for each inked glyph, its character, its screen rectangle and its
// coverage rows (0..255). With a SCALE (2 on a desktop at 200%), as the
// backend draws it there: in the doubled picture's pixels, from the face
// rasterised at the scaled height.
//
//   text_glyphs HEIGHT left|right|centre LEFT TOP RIGHT TEXT [SCALE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/gl/gl_font.h"
#include "render/gl/pixel_scale.h"
#include "render/graphics_resources.h"

int main(int argc, char** argv)
{
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: text_glyphs HEIGHT left|right|centre LEFT TOP RIGHT TEXT [SCALE]\n");
        return 2;
    }
    const float scale = argc == 8 ? std::strtof(argv[7], nullptr) : 1.0f;
    int height = std::atoi(argv[1]);
    std::uint32_t format = DT_LEFT;
    if (std::strcmp(argv[2], "right") == 0) format = DT_RIGHT;
    if (std::strcmp(argv[2], "centre") == 0) format = DT_CENTER;
    RECT rect = scaledRect(RECT{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), 600}, scale, scale);
    const char* text = argv[6];

    const LOGFONT description = gameFontDescription(height);

    std::string file;
    FontAtlas atlas;
    if (!findFixedPitchFace(description, &file) ||
        !buildFontAtlas(file.c_str(), scaledSide(height, scale), false, false, &atlas)) {
        std::fprintf(stderr, "text_glyphs: no fixed-pitch face\n");
        return 1;
    }
    std::vector<TextVertex> vertices(
        static_cast<std::size_t>(textVertexCapacity(atlas, scaledSide(800, scale), scaledSide(600, scale))));
    int lines = 0;
    int count = layoutText(atlas, text, -1, rect, format, 0xffffffffu, vertices.data(),
                           static_cast<int>(vertices.size()), &lines);

    // Inked characters in order, to name each quad.
    std::string inked;
    for (const char* c = text; *c; ++c) {
        int index = static_cast<unsigned char>(*c) - FirstGlyph;
        if (index >= 0 && index < GlyphCount && atlas.glyphs[index].width > 0) inked += *c;
    }
    for (int quad = 0; quad * 6 < count; ++quad) {
        const TextVertex* v = &vertices[static_cast<std::size_t>(quad) * 6];
        float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y, u0 = v[0].u, t0 = v[0].v;
        for (int i = 1; i < 6; ++i) {
            if (v[i].x < x0) {
                x0 = v[i].x;
                u0 = v[i].u;
            }
            if (v[i].y < y0) {
                y0 = v[i].y;
                t0 = v[i].v;
            }
            if (v[i].x > x1) x1 = v[i].x;
            if (v[i].y > y1) y1 = v[i].y;
        }
        int left = static_cast<int>(x0), top = static_cast<int>(y0);
        int width = static_cast<int>(x1) - left, rows = static_cast<int>(y1) - top;
        int atlasX = static_cast<int>(u0 * atlas.width + 0.5f), atlasY = static_cast<int>(t0 * atlas.height + 0.5f);
        char name = quad < static_cast<int>(inked.size()) ? inked[static_cast<std::size_t>(quad)] : '?';
        std::printf("glyph %c %d %d %d %d\n", name, left, top, width, rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < width; ++column) {
                int x = atlasX + column, y = atlasY + row;
                int value = (x >= 0 && x < atlas.width && y >= 0 && y < atlas.height)
                                ? atlas.coverage[static_cast<std::size_t>(y) * atlas.width + x]
                                : 0;
                std::printf(column ? " %d" : "%d", value);
            }
            std::printf("\n");
        }
    }
    return 0;
}
