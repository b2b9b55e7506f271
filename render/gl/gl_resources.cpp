// Resources: textures, meshes and fonts, made and destroyed. Each holds a
// reference to its device; a destroy tells the device's pieces what goes
// (the draw cache, which holds GL names, and the state cache, which may
// hold the texture bound), never the other way round.
#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "render/gl/gl_device.h"
#include "render/gl/pixel_scale.h"
#include "render/loaders/image_data.h"

// ---- textures ----

void GlTexture::destroy()
{
    // Cleared first, or the device would be left pointing at freed memory once this object is
    // deleted.
    if (device->boundTexture == this) device->boundTexture = nullptr;
    // Names can only be deleted in a current context; when none can be made current, the object
    // still goes and still gives back its device reference.
    if (device->makeCurrent()) {
        forgetDrawCache(&device->drawCache, &device->cache);  // its name may come back for another texture
        // OpenGL turns the binding of a deleted texture back to 0, and the state cache has to
        // agree. Otherwise a new texture given the same name would look already bound and its bind
        // would be skipped.
        forgetTexture(&device->cache, name);
        glDeleteTextures(1, &name);
    }
    // The member can't be read after the delete, so the pointer is kept aside. Release comes last
    // because this may be the last reference holding the device.
    GlDevice* owner = device;
    delete this;
    owner->Release();
}

// Both sides must lie in 1..maxSide, with exactly one 32-bit pixel for each position. The product
// is taken in size_t because 65536 x 65536 would wrap to 0 in 32 bits and match an empty pixel
// array.
static bool validImage(const ImageData& image, int maxSide)
{
    return image.width > 0 && image.height > 0 && image.width <= static_cast<std::uint32_t>(maxSide) &&
           image.height <= static_cast<std::uint32_t>(maxSide) &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
}

// Builds the smaller levels and checks them with the image before any GL name is made, so bad
// input costs nothing to undo. `*texture` stays null on every failure past the first check.
HRESULT GlDevice::createTextureFromImage(const ImageData& image, IDirect3DTexture8** texture)
{
    if (texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (!validImage(image, maxSide)) return D3DERR_INVALIDCALL;
    std::vector<ImageData> chain = makeMipChain(image);
    for (const ImageData& level : chain)
        if (!validImage(level, maxSide)) return D3DERR_INVALIDCALL;

    // Errors left by earlier calls are drained, so the check after the upload speaks for this
    // texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    // Bound through the state cache, so its record of the bound texture stays true for the next
    // draw.
    cacheBindTexture(&cache, name);
    // Rows go up from the top, so v = 0 is the image's top row.
    uploadArgbTexture(0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), image.pixels.data());
    // The chain leaves out the full-size image, which is level 0, so chain[0] goes in as level 1.
    for (std::size_t i = 0; i < chain.size(); ++i)
        uploadArgbTexture(static_cast<GLint>(i + 1), static_cast<GLsizei>(chain[i].width),
                          static_cast<GLsizei>(chain[i].height), chain[i].pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The highest level is the chain's length: with two smaller images the levels are 0, 1 and 2.
    // At OpenGL's default limit, a chain that stopped short of 1 x 1 would leave the texture
    // incomplete for mipmapped sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size()));
    bool ok = glGetError() == GL_NO_ERROR;
    auto* made = ok ? new (std::nothrow) GlTexture : nullptr;
    if (made == nullptr) {
        glDeleteTextures(1, &name);
        return E_OUTOFMEMORY;
    }
    made->device = this;
    made->name = name;
    // The smaller levels average the first, so they are opaque with it.
    made->opaque =
        std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t argb) { return argb >> 24 == 0xFF; });
    AddRef();
    *texture = made;
    return D3D_OK;
}

// ---- meshes ----

void GlMesh::destroy()
{
    // The draw cache is told before the names are freed. The device's stream array is bound again
    // at the end, the same state createMesh and DrawSubset leave behind.
    if (device->makeCurrent()) {
        forgetDrawCache(&device->drawCache, &device->cache);  // and its buffers' names for another mesh
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glBindVertexArray(device->stream.array);
    }
    GlDevice* owner = device;
    delete this;
    owner->Release();
}

// Draws one range of the shared index buffer through the device's draw cache. An unknown subset is
// an error, while one with no indices succeeds without drawing.
HRESULT GlMesh::DrawSubset(std::uint32_t subset)
{
    if (subset >= subsets.size()) return D3DERR_INVALIDCALL;
    if (!device->makeCurrent()) return D3DERR_INVALIDCALL;
    const MeshSubset& part = subsets[subset];
    if (part.indexCount == 0) return D3D_OK;
    // These inputs describe the same geometry that `issue` draws, so the array, first index and
    // count must be kept in step between the two.
    DrawInputs inputs = device->drawInputs();
    inputs.vertexArray = vertexArray;
    inputs.firstIndex = part.firstIndex;
    inputs.count = part.indexCount;
    inputs.mode = GL_TRIANGLES;
    auto issue = [this, &part] {
        glBindVertexArray(vertexArray);
        // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 becomes
        // 24.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(part.firstIndex) * sizeof(std::uint32_t)));
        glBindVertexArray(device->stream.array);
    };
    // Mesh vertices have no colour of their own.
    return device->drawThroughCache(device->sceneState(false, true), inputs, CacheIfOpaque, drawIssueOf(issue))
               ? D3D_OK
               : D3DERR_INVALIDCALL;
}

// Checks everything the GPU would later read by index, since DrawSubset tests nothing but the
// subset number. Counts are held to the positive range of a 32-bit GLsizei, which the draw casts
// them to.
static bool validMesh(const MeshData& mesh)
{
    if (mesh.vertices.empty() || mesh.indices.empty() || mesh.subsets.empty()) return false;
    if (mesh.vertices.size() > 0x7FFFFFFFu || mesh.indices.size() > 0x7FFFFFFFu) return false;
    for (std::uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) return false;
    for (const MeshSubset& subset : mesh.subsets) {
        // Added in 64 bits: a firstIndex of 0xFFFFFFFF with 3 indices would wrap to 2 in 32 bits
        // and pass. Subsets may be empty, but must hold whole triangles.
        std::uint64_t end = static_cast<std::uint64_t>(subset.firstIndex) + subset.indexCount;
        if (subset.indexCount % 3 != 0 || end > mesh.indices.size()) return false;
    }
    return true;
}

HRESULT GlDevice::createMesh(const MeshData& mesh, ID3DXMesh** result)
{
    if (result == nullptr) return D3DERR_INVALIDCALL;
    *result = nullptr;
    if (!validMesh(mesh)) return D3DERR_INVALIDCALL;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) GlMesh;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->subsets = mesh.subsets;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenVertexArrays(1, &made->vertexArray);
    glGenBuffers(1, &made->vertexBuffer);
    glGenBuffers(1, &made->indexBuffer);
    // The vertex array records the index buffer binding and the attribute pointers, so it is bound
    // before them. Otherwise they would overwrite those of the array bound before, and DrawSubset
    // could not restore them with a single bind.
    glBindVertexArray(made->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, made->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(AttributePosition);
    glVertexAttribPointer(AttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, x)));
    glEnableVertexAttribArray(AttributeNormal);
    glVertexAttribPointer(AttributeNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(AttributeTexCoord);
    glVertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, u)));
    glBindVertexArray(stream.array);
    // The device and its reference are set before the error check, because destroy uses the one
    // and gives back the other.
    made->device = this;
    AddRef();
    if (glGetError() != GL_NO_ERROR) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *result = made;
    return D3D_OK;
}

// ---- fonts ----

void GlFont::destroy()
{
    if (device->makeCurrent()) {
        forgetTexture(&device->cache, atlasTexture);
        glDeleteTextures(1, &atlasTexture);
    }
    // createFont lists the font before anything can release it, so the search finds it even when
    // creation failed halfway.
    device->fonts.erase(std::find(device->fonts.begin(), device->fonts.end(), this));
    GlDevice* owner = device;
    delete this;
    owner->Release();
}

// Lays the text out in the target's pixels, to match the atlas, then hands it over in the game's.
// At a scale of 1.5, a vertex laid out at x = 45 is drawn as 30. The height returned is in the
// game's pixels too, and is returned even when the clip leaves nothing to draw.
std::int32_t GlFont::DrawTextA(const char* text, std::int32_t count, const RECT* rect, std::uint32_t format,
                               D3DCOLOR colour)
{
    if (text == nullptr || rect == nullptr || !device->makeCurrent()) return 0;
    const GlRenderTarget& target = device->target;
    // Laid out in the target's pixels, with the atlas made for them.
    const bool scaled = drawsScaled(target);
    const float across = scaleAcross(target), down = scaleDown(target);
    const RECT area = scaled ? scaledRect(*rect, across, down) : *rect;
    int lines = 0;
    int vertexCount = layoutText(atlas, text, count, area, format, colour, vertices.data(),
                                 static_cast<int>(vertices.size()), &lines);
    // And drawn as the game's pixels, which the vertex stage counts in.
    for (int i = 0; scaled && i < vertexCount; ++i) {
        vertices[static_cast<std::size_t>(i)].x /= across;
        vertices[static_cast<std::size_t>(i)].y /= down;
    }
    const int width = target.width, height = target.height;
    // The clip stays in the target's pixels, unlike the vertices. Clamping keeps it inside the
    // target, and a rectangle wholly outside collapses to no width or height and is skipped.
    RECT clip{std::clamp(area.left, 0, width), std::clamp(area.top, 0, height), std::clamp(area.right, 0, width),
              std::clamp(area.bottom, 0, height)};
    if (vertexCount > 0 && clip.right > clip.left && clip.bottom > clip.top) device->drawText(*this, vertexCount, clip);
    return lines * cellHeightOf(description);
}

// The height an atlas must have for this font at the device's present scale; createFont compares a
// prepared atlas with it.
int GlDevice::fontCellHeight(const GlFont& font) const
{
    return scaledSide(cellHeightOf(font.description), pixelScale);
}

// Needs font.file filled in already. A weight of 700 passes true to the builder, 400 false.
bool GlDevice::makeFontAtlas(GlFont& font)
{
    FontAtlas atlas;
    if (buildFontAtlas(font.file.c_str(), fontCellHeight(font), font.description.lfWeight >= 600,
                       font.description.lfItalic != 0, &atlas))
        return useFontAtlas(font, std::move(atlas));
    font.atlas = FontAtlas{};  // draws nothing, rather than at another scale's size
    return false;
}

// Takes over the atlas, sizes the vertex array DrawTextA fills and uploads the texture. The
// capacity depends on the target's size as well as the atlas, so it belongs to the target of this
// moment.
bool GlDevice::useFontAtlas(GlFont& font, FontAtlas atlas)
{
    if (!makeCurrent()) return false;
    font.atlas = std::move(atlas);
    font.vertices.resize(static_cast<std::size_t>(textVertexCapacity(font.atlas, target.width, target.height)));
    // The atlas holds coverage; the texture is white with that as alpha, so
    // the usual modulate by the text colour gives the text.
    std::vector<std::uint32_t> texels(font.atlas.coverage.size());
    // Coverage goes in the top byte: 0x80 becomes 0x80FFFFFF, half-transparent white.
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint32_t>(font.atlas.coverage[i]) << 24 | 0x00FFFFFFu;
    while (glGetError() != GL_NO_ERROR) {
    }
    // A font given a new atlas keeps its texture name, and only the contents are replaced.
    if (font.atlasTexture == 0) glGenTextures(1, &font.atlasTexture);
    cacheBindTexture(&cache, font.atlasTexture);
    uploadArgbTexture(0, font.atlas.width, font.atlas.height, texels.data());
    // There is one level only, and without this limit a mipmapping sampler would find the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (glGetError() == GL_NO_ERROR) return true;
    font.atlas = FontAtlas{};  // draws nothing
    return false;
}

HRESULT GlDevice::createFont(const LOGFONT& description, ID3DXFont** font)
{
    if (font == nullptr) return D3DERR_INVALIDCALL;
    *font = nullptr;
    // The limit applies to the height asked for, before the desktop's scale enlarges it.
    if (cellHeightOf(description) > 512) return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) GlFont;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->device = this;
    made->description = description;
    // The reference and the list entry come before any step that can fail, since the Release below
    // undoes both through destroy.
    AddRef();
    fonts.push_back(made);
    // The prepared atlases are the game window's (the warm-up's device makes
    // its own), at the game's pixels: on a desktop scaled above 100% only
    // their face is of use.
    FontAtlas prepared;
    const bool wasPrepared = window != nullptr && takePreparedFontAtlas(description, &made->file, &prepared);
    bool ready = false;
    // A prepared atlas is used as it is only at the exact height. If it has 16 rows and 24 are
    // needed, a new one is built from the face file that came with it; with nothing prepared, the
    // face is looked up first.
    if (wasPrepared && prepared.cellHeight == fontCellHeight(*made)) ready = useFontAtlas(*made, std::move(prepared));
    else if (wasPrepared || findFixedPitchFace(description, &made->file)) ready = makeFontAtlas(*made);
    if (!ready) {
        made->Release();
        return E_FAIL;
    }
    *font = made;
    return D3D_OK;
}
