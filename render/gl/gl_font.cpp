/*
 * Renders a font's glyphs into one coverage atlas on the CPU and lays text out as textured quads
 * that point into it. prepareFont picks a face file, builds the atlas and parks it in a list
 * shared within this file; takePreparedFontAtlas later hands it over by matching the font
 * description. buildFontAtlas can also be called directly with a file. For drawing,
 * textVertexCapacity gives a vertex count to allow for a rectangle, and layoutText fills up to
 * that many vertices from the same atlas. Nothing here calls GL, so uploading the atlas and
 * drawing the vertices are left to the caller.
 */
#include "render/gl/gl_font.h"
#include "render/gl/font_family.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxCellHeight = 512;
constexpr int AtlasColumns = 16;
constexpr int MaxTextVertices = 65536;

// The face name as a C string when it is plain printable ASCII; the game's
// own name for its face comes in a Japanese code page and is not.
bool asciiFaceName(const LOGFONT& description, char name[33])
{
    // On false, name may be partly written and has no terminator, so it is usable only after true.
    // An empty face name also gives false, which sends the caller to its fallback faces.
    std::size_t length = 0;
    while (length < sizeof description.lfFaceName && description.lfFaceName[length] != 0) {
        unsigned char c = static_cast<unsigned char>(description.lfFaceName[length]);
        if (c < 32 || c > 126) return false;
        name[length] = static_cast<char>(c);
        ++length;
    }
    name[length] = 0;
    return length > 0;
}

// Renders every glyph once and packs the cells into a grid.
bool renderGlyphs(TTF_Font* font, int cellHeight, FontAtlas* atlas)
{
    SDL_Surface* surfaces[GlyphCount] = {};
    int cellWidth = 1;
    bool ok = true;
    const SDL_Color white{255, 255, 255, 255};
    for (int i = 0; i < GlyphCount && ok; ++i) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        Uint16 glyph = static_cast<Uint16>(FirstGlyph + i);
        if (TTF_GlyphMetrics(font, glyph, &minX, &maxX, &minY, &maxY, &advance) != 0) advance = 0;
        // The advance is stored before rendering, so a glyph that renders to nothing still moves
        // the pen.
        atlas->glyphs[i].advance = std::max(advance, 0);
        SDL_Surface* rendered = TTF_RenderGlyph_Blended(font, glyph, white);
        if (rendered == nullptr) continue;  // no ink, like the space
        // A fixed 32-bit format puts alpha, the glyph's coverage, in the top byte, where the copy
        // below reads it with a shift by 24. A failed conversion fails the whole atlas, unlike a
        // glyph without a surface.
        surfaces[i] = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (surfaces[i] == nullptr) ok = false;
        else cellWidth = std::max(cellWidth, surfaces[i]->w);
    }
    if (ok && cellWidth <= 4 * MaxCellHeight) {
        // Rounds up so that a partly filled last row gets its space: 33 glyphs would need (33 +
        // 15) / 16 = 3 rows.
        int rows = (GlyphCount + AtlasColumns - 1) / AtlasColumns;
        // One spare column and row around each cell keep neighbours out.
        atlas->width = AtlasColumns * (cellWidth + 1);
        atlas->height = rows * (cellHeight + 1);
        atlas->cellHeight = cellHeight;
        atlas->coverage.assign(static_cast<std::size_t>(atlas->width) * atlas->height, 0);
        for (int i = 0; i < GlyphCount; ++i) {
            SDL_Surface* surface = surfaces[i];
            GlyphCell& cell = atlas->glyphs[i];
            // Glyph 17 goes to column 1, row 1. With cells 10 wide and 20 high, that is atlasX 11
            // and atlasY 21.
            cell.atlasX = (i % AtlasColumns) * (cellWidth + 1);
            cell.atlasY = (i / AtlasColumns) * (cellHeight + 1);
            if (surface == nullptr) continue;
            // A surface taller than the cell loses its bottom rows; copying them would run into
            // the glyphs of the next atlas row.
            int h = std::min(surface->h, cellHeight);
            bool inked = false;
            SDL_LockSurface(surface);
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                                  static_cast<std::size_t>(y) * surface->pitch);
                std::uint8_t* out =
                    atlas->coverage.data() + static_cast<std::size_t>(cell.atlasY + y) * atlas->width + cell.atlasX;
                for (int x = 0; x < surface->w; ++x) {
                    out[x] = static_cast<std::uint8_t>(row[x] >> 24);
                    inked = inked || out[x] != 0;
                }
            }
            SDL_UnlockSurface(surface);
            // Only a cell with ink gets a size here. layoutText makes quads just for cells with a
            // width above 0, so blank glyphs cost no vertices.
            if (inked) {
                cell.width = surface->w;
                cell.height = h;
            }
        }
    } else {
        ok = false;
    }
    for (SDL_Surface* surface : surfaces)
        if (surface != nullptr) SDL_FreeSurface(surface);
    // The caller gets an empty atlas rather than one with some advances filled in.
    if (!ok) *atlas = FontAtlas{};
    return ok;
}

// A finished atlas waiting to be taken, with the description it was made from as its key.
struct PreparedAtlas {
    LOGFONT description;
    std::string file;
    FontAtlas atlas;
};

std::vector<PreparedAtlas> prepared;

// Descriptions that give the same atlas.
bool sameFont(const LOGFONT& a, const LOGFONT& b)
{
    // Stricter than the rendering needs: heights 16 and -16 give the same cell height, yet do not
    // match. The whole face name array is compared, including bytes after its terminator.
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           std::memcmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}

const GlyphCell& glyphFor(const FontAtlas& atlas, char c)
{
    // Through unsigned char, bytes above 127 stay positive where char is signed; they then fall
    // outside the range or index a real glyph, never a negative one.
    int code = static_cast<unsigned char>(c);
    if (code < FirstGlyph || code > LastGlyph) code = ' ';
    return atlas.glyphs[code - FirstGlyph];
}

}  // namespace

bool findFixedPitchFace(const LOGFONT& description, std::string* file)
{
    char named[33];
    if (asciiFaceName(description, named) && findFamily(named, file)) return true;
    return findFamily("MS Gothic", file) || findFamily("DejaVu Sans Mono", file);
}

bool buildFontAtlas(const char* file, int cellHeight, bool bold, bool italic, FontAtlas* atlas)
{
    *atlas = FontAtlas{};
    if (file == nullptr || cellHeight <= 0 || cellHeight > MaxCellHeight) return false;
    // From here each path must reach TTF_Quit, which balances this call.
    if (TTF_Init() != 0) return false;
    bool ok = false;
    // The line height grows with the point size, about 20 pixels for 17
    // points in these faces: start near there and step to the largest size
    // that still fits the cell.
    int size = std::max(1, cellHeight * 17 / 20);
    TTF_Font* font = TTF_OpenFont(file, size);
    if (font != nullptr) {
        TTF_SetFontStyle(font, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
        TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
        while (size > 1 && TTF_FontHeight(font) > cellHeight) TTF_SetFontSize(font, --size);
        // Each trial sets the font to size + 1, so the loop ends with the font one step too large
        // when that size did not fit; the call after it goes back to the last size that did. For a
        // cell of 20 the search starts at 17 points and stops below 40 at the latest.
        while (size < 2 * cellHeight && TTF_SetFontSize(font, size + 1) == 0 && TTF_FontHeight(font) <= cellHeight)
            ++size;
        TTF_SetFontSize(font, size);
        if (TTF_FontHeight(font) <= cellHeight) ok = renderGlyphs(font, cellHeight, atlas);
        TTF_CloseFont(font);
    }
    TTF_Quit();
    return ok;
}

// The sign of lfHeight is ignored, and 0 stands for a 16 pixel cell.
int cellHeightOf(const LOGFONT& description) { return description.lfHeight == 0 ? 16 : std::abs(description.lfHeight); }

// Finds the face and builds the atlas ahead of the device's font.
void prepareFont(const LOGFONT& description)
{
    // Stored only when both face and atlas succeed; a failure is silent and shows later as
    // takePreparedFontAtlas returning false. Weights from 600 up render bold.
    PreparedAtlas made{description, std::string{}, FontAtlas{}};
    if (cellHeightOf(description) > MaxCellHeight || !findFixedPitchFace(description, &made.file) ||
        !buildFontAtlas(made.file.c_str(), cellHeightOf(description), description.lfWeight >= 600,
                        description.lfItalic != 0, &made.atlas))
        return;
    prepared.push_back(std::move(made));
}

bool takePreparedFontAtlas(const LOGFONT& description, std::string* file, FontAtlas* atlas)
{
    for (auto it = prepared.begin(); it != prepared.end(); ++it) {
        if (!sameFont(it->description, description)) continue;
        *file = std::move(it->file);
        *atlas = std::move(it->atlas);
        // Each entry is given out once. Erasing invalidates the iterator, hence the return
        // straight after.
        prepared.erase(it);
        return true;
    }
    return false;
}

int textVertexCapacity(const FontAtlas& atlas, int width, int height)
{
    if (atlas.cellHeight <= 0 || width <= 0 || height <= 0) return 0;
    int narrowest = 0;
    for (const GlyphCell& cell : atlas.glyphs)
        if (cell.width > 0 && cell.advance > 0)
            narrowest = narrowest == 0 ? cell.advance : std::min(narrowest, cell.advance);
    // Without any inked glyph that advances, this avoids dividing by zero.
    if (narrowest == 0) narrowest = 1;
    // The extra two cells each way allow for glyphs cut by the edges. A 100 x 40 rectangle with
    // advance 10 and cell height 20 gives (10 + 2) * (2 + 2) = 48 cells, so 288 vertices.
    long long cells = (static_cast<long long>(width) / narrowest + 2) * (height / atlas.cellHeight + 2);
    return static_cast<int>(std::min<long long>(cells * 6, MaxTextVertices));
}

// Returns the vertices written, six for each quad. Lines break only at newlines, and *lines counts
// those outside the rectangle too; a trailing newline adds an empty line.
int layoutText(const FontAtlas& atlas, const char* text, int count, const RECT& rect, std::uint32_t format,
               D3DCOLOR colour, TextVertex* vertices, int capacity, int* lines)
{
    *lines = 0;
    if (text == nullptr || atlas.cellHeight <= 0 || atlas.width <= 0) return 0;
    // A negative count means the text ends at its terminator; otherwise whichever comes first,
    // count or terminator, ends it.
    std::size_t length = count < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(count));
    if (length == 0) return 0;
    const float atlasWidth = static_cast<float>(atlas.width), atlasHeight = static_cast<float>(atlas.height);
    int written = 0;
    int top = rect.top;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        long long lineWidth = 0;
        while (end < length && text[end] != '\n') lineWidth += glyphFor(atlas, text[end++]).advance;
        long long x = rect.left;
        if (format & DT_CENTER) x = rect.left + (static_cast<long long>(rect.right) - rect.left - lineWidth) / 2;
        else if (format & DT_RIGHT) x = rect.right - lineWidth;
        ++*lines;
        bool rowVisible = top < rect.bottom && top + atlas.cellHeight > rect.top;
        for (std::size_t i = start; rowVisible && i < end; ++i) {
            const GlyphCell& cell = glyphFor(atlas, text[i]);
            long long right = x + cell.width;
            // Quads partly inside are kept whole, leaving the cut at the edge to drawText's
            // scissor. Once capacity is reached, further quads are dropped whole.
            if (cell.width > 0 && right > rect.left && x < rect.right && written + 6 <= capacity) {
                float x0 = static_cast<float>(x), x1 = static_cast<float>(right);
                float y0 = static_cast<float>(top), y1 = static_cast<float>(top + cell.height);
                float u0 = static_cast<float>(cell.atlasX) / atlasWidth;
                float u1 = static_cast<float>(cell.atlasX + cell.width) / atlasWidth;
                float v0 = static_cast<float>(cell.atlasY) / atlasHeight;
                float v1 = static_cast<float>(cell.atlasY + cell.height) / atlasHeight;
                TextVertex corners[4] = {{x0, y0, 0.0f, 1.0f, colour, u0, v0},
                                         {x1, y0, 0.0f, 1.0f, colour, u1, v0},
                                         {x1, y1, 0.0f, 1.0f, colour, u1, v1},
                                         {x0, y1, 0.0f, 1.0f, colour, u0, v1}};
                // Two triangles sharing the diagonal from top right to bottom left.
                const int order[6] = {0, 1, 3, 1, 2, 3};
                for (int corner : order) vertices[written++] = corners[corner];
            }
            x += cell.advance;
        }
        top += atlas.cellHeight;
        if (end >= length) break;
        start = end + 1;
    }
    return written;
}
