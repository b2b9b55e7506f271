// The X file parser: text form only, every Mesh of every Frame merged into
// one mesh in the file's own (left-handed) axes.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "render/loaders/file_bytes.h"
#include "render/loaders/mesh_data.h"

namespace {

// Limits far above the game's meshes, so that a hostile count is refused
// before anything is allocated for it.
constexpr std::uint32_t maxVertices = 1u << 20;  // per mesh and merged
// With at most 64 corners a face, the corner total of one mesh stays within 2 to the 26th, so
// faceStarts can hold it in 32 bits.
constexpr std::uint32_t maxFaces = 1u << 20;     // per mesh
constexpr std::uint32_t maxCorners = 64;         // per face
// That is 6291456 indices, or 2097152 triangles, which also lets subset offsets fit in 32 bits.
constexpr std::uint32_t maxIndices = 3u << 21;   // merged triangles x 3
constexpr std::uint32_t maxMaterials = 1024;     // merged
// parseFrame calls itself for nested frames, so this bounds the stack a file can use.
constexpr int maxFrameDepth = 64;
constexpr std::size_t maxXFileBytes = 64u * 1024u * 1024u;

// Numbers come out as Name too; isTypeName and the number readers tell them apart. Comma and
// semicolon are both Separator. Bad covers an unclosed string or GUID and a stray character.
enum class TokenKind { End, Name, String, Guid, Open, Close, Separator, Bad };

// A view into the file's text, with no copy and no terminating zero, so it is usable just as long
// as the buffer is. A String or Guid includes its closing marks in the length.
struct Token {
    TokenKind kind = TokenKind::End;
    const char* text = nullptr;
    std::size_t length = 0;
    bool is(const char* name) const
    {
        // The lengths must agree first, so "Mesh" does not match the beginning of "MeshNormals".
        return kind == TokenKind::Name && length == std::strlen(name) && std::memcmp(text, name, length) == 0;
    }
};

// The slash is here so that a comment written straight after a value ends it, as in "1.5//x".
bool isDelimiter(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '{' || c == '}' ||
           c == ';' || c == ',' || c == '"' || c == '<' || c == '>' || c == '#' || c == '/' || c == '\0';
}

struct Reader {
    const char* at;
    const char* end;
};

// Moves the reader past blanks and comments and then over one token. The loop goes round again
// after a comment because more blanks or another comment may follow it.
Token nextToken(Reader& r)
{
    for (;;) {
        while (r.at < r.end &&
               (*r.at == ' ' || *r.at == '\t' || *r.at == '\r' || *r.at == '\n' || *r.at == '\f' || *r.at == '\v'))
            ++r.at;
        // The reader stays at the end, so further calls give End again.
        if (r.at == r.end) return {};
        bool comment = *r.at == '#' || (*r.at == '/' && r.end - r.at > 1 && r.at[1] == '/');
        if (!comment) break;
        while (r.at < r.end && *r.at != '\n') ++r.at;
    }
    Token t;
    t.text = r.at;
    char c = *r.at;
    if (c == '{' || c == '}' || c == ';' || c == ',') {
        ++r.at;
        t.length = 1;
        t.kind = c == '{' ? TokenKind::Open : c == '}' ? TokenKind::Close : TokenKind::Separator;
        return t;
    }
    if (c == '"' || c == '<') {
        const char close = c == '"' ? '"' : '>';
        // There are no escapes: the next matching mark closes the token. Braces or semicolons
        // inside it are therefore not seen as structure.
        const char* stop = static_cast<const char*>(std::memchr(r.at + 1, close, std::size_t(r.end - r.at - 1)));
        if (!stop) {
            // The reader does not move past a Bad token, so a caller has to give up on it; looping
            // on would meet the same token again.
            t.kind = TokenKind::Bad;
            return t;
        }
        t.kind = c == '"' ? TokenKind::String : TokenKind::Guid;
        t.length = std::size_t(stop + 1 - r.at);
        r.at = stop + 1;
        return t;
    }
    while (r.at < r.end && !isDelimiter(*r.at)) ++r.at;
    t.length = std::size_t(r.at - t.text);
    t.kind = t.length ? TokenKind::Name : TokenKind::Bad;  // a lone '/', '>' or NUL
    return t;
}

// Rows as the file lists them. Points are row vectors multiplied from the left, so the translation
// stands in m[3][0] to m[3][2].
struct Matrix {
    float m[4][4];
};

// The state shared by the parse methods: the place in the text, the merged vertices in *out, and
// one index list for each material met so far. The lists stay apart until parseXFile joins them,
// because each subset must be one unbroken run of indices.
struct Parser {
    Reader reader;
    MeshData* out;
    std::vector<std::vector<std::uint32_t>> materialTriangles;  // merged materials, in order
    // Lets parseTopLevel refuse a file that holds no mesh.
    std::uint32_t meshCount = 0;

    Token next() { return nextToken(reader); }
    // Restoring the two pointers of the reader is enough to undo the read.
    Token peek()
    {
        Reader saved = reader;
        Token t = nextToken(reader);
        reader = saved;
        return t;
    }
    std::size_t remaining() const { return std::size_t(reader.end - reader.at); }

    // The next value, past any separators. Numbers are single precision and
    // finite, counts whole and unsigned.
    bool valueToken(Token* t)
    {
        // Since any run of separators is skipped, "1;2;", "1,2" and "1;;2" all read as the same
        // two values.
        do *t = next();
        while (t->kind == TokenKind::Separator);
        return t->kind == TokenKind::Name;
    }
    bool readFloat(float* value)
    {
        Token t;
        if (!valueToken(&t)) return false;
        const char* first = t.text;
        const char* last = t.text + t.length;
        // from_chars takes a leading minus but not a plus, so the plus is dropped here.
        if (first < last && *first == '+') ++first;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
        // This C++ library (the browser build's) has no from_chars for
        // floats; strtof reads the same decimal numbers, and the forms
        // from_chars would not take (a second sign, hexadecimal, space) are
        // refused.
        const std::string text(first, last);
        if (text.empty() || text[0] == '+' || text.find_first_of("xX \t\r\n") != std::string::npos) return false;
        char* stop = nullptr;
        errno = 0;
        *value = std::strtof(text.c_str(), &stop);
        return errno == 0 && stop == text.c_str() + text.size() && std::isfinite(*value);
#else
        // The whole token must be used, so "1.0abc" fails. from_chars also reads "inf" and "nan",
        // which is why the finite test is needed.
        auto [stop, error] = std::from_chars(first, last, *value);
        return error == std::errc() && stop == last && std::isfinite(*value);
#endif
    }
    bool readCount(std::uint32_t* value)
    {
        Token t;
        if (!valueToken(&t)) return false;
        // An unsigned read refuses a minus sign and a value too big for 32 bits, and "3.0" fails
        // because the read stops at the point.
        auto [stop, error] = std::from_chars(t.text, t.text + t.length, *value);
        return error == std::errc() && stop == t.text + t.length;
    }
    // A count of items that each take at least one byte of what is left.
    bool readCountUpTo(std::uint32_t limit, std::uint32_t* value)
    {
        // A count of 1000 with 50 bytes of text left cannot be true, so it is refused before a
        // vector is sized from it.
        return readCount(value) && *value <= limit && *value <= remaining();
    }
    // The rest of a data object: optional separators, then its brace.
    bool closeObject()
    {
        // Surplus values before the brace make this fail, which catches a count smaller than the
        // data that follows it.
        Token t;
        do t = next();
        while (t.kind == TokenKind::Separator);
        return t.kind == TokenKind::Close;
    }
    // After an object's type: an optional name, its brace, an optional GUID.
    bool openObject()
    {
        Token t = next();
        // Both "Mesh {" and "Mesh body {" are accepted; the name is not kept.
        if (t.kind == TokenKind::Name) t = next();
        if (t.kind != TokenKind::Open) return false;
        // Peeked at first, because with no GUID the next token is already the object's data.
        if (peek().kind == TokenKind::Guid) next();
        return true;
    }
    // Skips to the brace closing one already opened.
    bool skipBody()
    {
        // Depth starts at 1 for the brace the caller has read. In "{ } }" it goes to 2, back to 1,
        // then to 0 and success; text that ends sooner is a failure.
        for (std::size_t depth = 1;;) {
            Token t = next();
            if (t.kind == TokenKind::End || t.kind == TokenKind::Bad) return false;
            if (t.kind == TokenKind::Open) ++depth;
            if (t.kind == TokenKind::Close && --depth == 0) return true;
        }
    }
    static bool isTypeName(const Token& t)
    {
        if (t.kind != TokenKind::Name) return false;
        // A Name token has at least one character, so this read is in range. Digits and signs fail
        // the test, which keeps numbers from passing as types.
        char c = t.text[0];
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }

    bool parseTopLevel();
    bool parseFrame(int depth);
    bool parseMesh();
    void transformSince(std::size_t firstVertex, const Matrix& local);
};

// One Mesh as read from the text, with its own vertex numbering. parseMesh fills and checks it
// completely before adding anything to the merged output.
struct RawMesh {
    std::vector<float> positions;                    // three a vertex
    // One more start than there are faces: a triangle and then a quad give 0, 3, 7, so the size of
    // face f is a plain difference.
    std::vector<std::uint32_t> faceStarts, corners;  // face f has corners [faceStarts[f], faceStarts[f + 1])
    std::vector<float> normals;
    std::vector<std::uint32_t> normalCorners;  // parallel to corners, when normals are given
    std::vector<float> uvs;
    std::uint32_t materials = 0;  // 0: no material list
    std::vector<std::uint32_t> faceMaterials;
};

bool Parser::parseTopLevel()
{
    for (;;) {
        Token t = next();
        if (t.kind == TokenKind::End) return meshCount > 0;
        if (t.is("template")) {
            // A template's body only describes a layout, and the layouts used here are built into
            // the parser, so it is skipped.
            if (next().kind != TokenKind::Name || next().kind != TokenKind::Open || !skipBody()) return false;
        } else if (isTypeName(t)) {
            if (!openObject()) return false;
            // Here t still names the object's type although openObject has read on, because a
            // token points into the text and not at the reader. A Mesh outside any Frame gets no
            // transform.
            bool ok = t.is("Frame") ? parseFrame(1) : t.is("Mesh") ? parseMesh() : skipBody();
            if (!ok) return false;
        } else {
            return false;
        }
    }
}

// Reads the body after its opening brace. Meshes and nested frames append to out->vertices as they
// are met, and the frame then transforms everything appended since it began.
bool Parser::parseFrame(int depth)
{
    if (depth > maxFrameDepth) return false;
    const std::size_t firstVertex = out->vertices.size();
    Matrix local{};
    // Identity, so a frame without a matrix leaves its positions as they are.
    for (int i = 0; i < 4; ++i) local.m[i][i] = 1.0f;
    bool haveMatrix = false;
    for (;;) {
        Token t = next();
        if (t.kind == TokenKind::Close) break;
        if (t.kind == TokenKind::Open) {  // a reference to an object named elsewhere
            // The reference is passed over, not followed, so it adds no geometry.
            if (!skipBody()) return false;
            continue;
        }
        if (!isTypeName(t) || !openObject()) return false;
        bool ok;
        if (t.is("FrameTransformMatrix")) {
            // A second matrix in the same frame is refused.
            ok = !haveMatrix;
            haveMatrix = true;
            // Sixteen values fill the matrix row by row: value 12 goes to m[3][0], the x
            // translation.
            for (int i = 0; ok && i < 16; ++i) ok = readFloat(&local.m[i / 4][i % 4]);
            ok = ok && closeObject();
        } else if (t.is("Frame")) {
            ok = parseFrame(depth + 1);
        } else if (t.is("Mesh")) {
            ok = parseMesh();
        } else {
            ok = skipBody();
        }
        if (!ok) return false;
    }
    // Children were moved by their own frames when they closed; this frame's
    // matrix comes after theirs, wherever it stood among them.
    transformSince(firstVertex, local);
    // Finite inputs can still overflow when multiplied, so positions are tested again after the
    // transform. A normal that overflows has been zeroed by then.
    for (std::size_t i = firstVertex; i < out->vertices.size(); ++i) {
        const MeshVertex& v = out->vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    }
    return true;
}

// Works in place on the vertices from firstVertex to the end. An inner frame runs this before its
// parent does, so a point goes through the inner matrix first and the outer one after it. Indices
// stay valid because no vertex moves within the vector.
void Parser::transformSince(std::size_t firstVertex, const Matrix& local)
{
    const auto& m = local.m;
    // Normals go through the cofactor matrix (the inverse transpose times the
    // determinant), turned round when the determinant is negative, then
    // normalised: right for scaled and sheared frames too.
    float c[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            // Taking the indices cyclically gives each cofactor its right sign without an
            // alternating factor: for r = 0, k = 1 this is m[1][2] * m[2][0] - m[1][0] * m[2][2].
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            c[r][k] = m[r1][k1] * m[r2][k2] - m[r1][k2] * m[r2][k1];
        }
    float determinant = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    float sign = determinant < 0.0f ? -1.0f : 1.0f;
    for (std::size_t i = firstVertex; i < out->vertices.size(); ++i) {
        MeshVertex& v = out->vertices[i];
        // Copies are needed because each output uses all three inputs and v is overwritten as it
        // goes.
        float x = v.x, y = v.y, z = v.z;
        v.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        v.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        v.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
        float nx = v.nx, ny = v.ny, nz = v.nz;
        // Translation plays no part for a direction. With a scale of 2 along x, the cofactors are
        // 1, 2, 2 on the diagonal, so the normal (1, 1, 0) becomes (1, 2, 0) before it is
        // normalised, and stays at right angles to the stretched surface.
        float tx = sign * (nx * c[0][0] + ny * c[1][0] + nz * c[2][0]);
        float ty = sign * (nx * c[0][1] + ny * c[1][1] + nz * c[2][1]);
        float tz = sign * (nx * c[0][2] + ny * c[1][2] + nz * c[2][2]);
        float length = sqrtf(tx * tx + ty * ty + tz * tz);
        // A frame that flattens its contents can give a zero normal, and huge scales an infinite
        // one. Dividing by either would spread NaN or meaningless values, so such a normal becomes
        // zero.
        if (length > 0.0f && std::isfinite(length)) {
            v.nx = tx / length, v.ny = ty / length, v.nz = tz / length;
        } else {
            v.nx = v.ny = v.nz = 0.0f;
        }
    }
}

// Reads the body after its opening brace: positions and faces first, as the later parts are
// checked against their counts, then the optional objects in whatever order they come, and last
// the merge. A failure partway through the merge may leave vertices behind; parseXFile clears the
// output in that case.
bool Parser::parseMesh()
{
    RawMesh mesh;
    std::uint32_t vertexCount, faceCount;
    if (!readCountUpTo(maxVertices, &vertexCount) || vertexCount == 0) return false;
    mesh.positions.resize(std::size_t(vertexCount) * 3);
    for (float& value : mesh.positions)
        if (!readFloat(&value)) return false;
    if (!readCountUpTo(maxFaces, &faceCount) || faceCount == 0) return false;
    mesh.faceStarts.reserve(std::size_t(faceCount) + 1);
    mesh.faceStarts.push_back(0);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        std::uint32_t cornerCount;
        // Fewer than three corners would make the triangle count below, corners minus 2, wrap or
        // come to nothing.
        if (!readCount(&cornerCount) || cornerCount < 3 || cornerCount > maxCorners) return false;
        for (std::uint32_t k = 0; k < cornerCount; ++k) {
            std::uint32_t index;
            // Checked once here, so the merge can use corners as indices without further tests.
            if (!readCount(&index) || index >= vertexCount) return false;
            mesh.corners.push_back(index);
        }
        mesh.faceStarts.push_back(std::uint32_t(mesh.corners.size()));
    }

    bool haveNormals = false, haveUvs = false, haveMaterials = false;
    for (;;) {
        Token t = next();
        if (t.kind == TokenKind::Close) break;
        if (t.kind == TokenKind::Separator) continue;
        if (t.kind == TokenKind::Open) {
            if (!skipBody()) return false;
            continue;
        }
        if (!isTypeName(t) || !openObject()) return false;
        if (t.is("MeshNormals")) {
            // A second list would append to normalCorners and break its match with corners.
            if (haveNormals) return false;
            haveNormals = true;
            std::uint32_t normalCount, faceNormalCount;
            if (!readCountUpTo(maxVertices, &normalCount) || normalCount == 0) return false;
            mesh.normals.resize(std::size_t(normalCount) * 3);
            for (float& value : mesh.normals)
                if (!readFloat(&value)) return false;
            if (!readCount(&faceNormalCount) || faceNormalCount != faceCount) return false;
            mesh.normalCorners.reserve(mesh.corners.size());
            for (std::uint32_t f = 0; f < faceCount; ++f) {
                std::uint32_t cornerCount;
                // Each face must have as many normals as corners. The merge relies on this when it
                // uses the same k for corners and normalCorners.
                if (!readCount(&cornerCount) || cornerCount != mesh.faceStarts[f + 1] - mesh.faceStarts[f])
                    return false;
                for (std::uint32_t k = 0; k < cornerCount; ++k) {
                    std::uint32_t index;
                    if (!readCount(&index) || index >= normalCount) return false;
                    mesh.normalCorners.push_back(index);
                }
            }
            if (!closeObject()) return false;
        } else if (t.is("MeshTextureCoords")) {
            if (haveUvs) return false;
            haveUvs = true;
            std::uint32_t uvCount;
            // Texture coordinates belong to positions, not to face corners, so they add no further
            // splitting of vertices.
            if (!readCount(&uvCount) || uvCount != vertexCount) return false;
            mesh.uvs.resize(std::size_t(uvCount) * 2);
            for (float& value : mesh.uvs)
                if (!readFloat(&value)) return false;
            if (!closeObject()) return false;
        } else if (t.is("MeshMaterialList")) {
            if (haveMaterials) return false;
            haveMaterials = true;
            std::uint32_t faceIndexCount;
            if (!readCountUpTo(maxMaterials, &mesh.materials) || mesh.materials == 0) return false;
            // One index a face, or a single one for every face.
            if (!readCount(&faceIndexCount) || (faceIndexCount != faceCount && faceIndexCount != 1)) return false;
            mesh.faceMaterials.resize(faceIndexCount);
            // Every index is below the declared count, so adding it to materialBase later stays
            // inside this mesh's own lists.
            for (std::uint32_t& index : mesh.faceMaterials)
                if (!readCount(&index) || index >= mesh.materials) return false;
            // The Material objects (or references to them) follow; the game
            // binds its own textures, so only their count matters.
            for (;;) {
                Token m = next();
                if (m.kind == TokenKind::Close) break;
                if (m.kind == TokenKind::Separator) continue;
                if (m.kind == TokenKind::Open) {
                    if (!skipBody()) return false;
                    continue;
                }
                // Skipping counts braces, so objects nested in a material go with it.
                if (!isTypeName(m) || !openObject() || !skipBody()) return false;
            }
        } else if (!skipBody()) {
            return false;
        }
    }

    // Merge: one material when the mesh names none; a vertex for each
    // distinct pair of position and normal; faces fanned into triangles.
    const std::uint32_t materialBase = std::uint32_t(materialTriangles.size());
    const std::uint32_t materials = mesh.materials ? mesh.materials : 1;
    // The lists are kept within maxMaterials by this same test on every mesh, so the subtraction
    // cannot wrap.
    if (materials > maxMaterials - materialBase) return false;
    // A list is made for each declared material, even one no face uses. It then becomes a subset
    // with no indices, and later materials keep their numbers.
    materialTriangles.resize(materialBase + materials);

    std::vector<float> faceNormalSums;
    if (!haveNormals) {
        faceNormalSums.assign(std::size_t(vertexCount) * 3, 0.0f);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            const float* a = &mesh.positions[3 * std::size_t(mesh.corners[mesh.faceStarts[f]])];
            const float* b = &mesh.positions[3 * std::size_t(mesh.corners[mesh.faceStarts[f] + 1])];
            const float* c = &mesh.positions[3 * std::size_t(mesh.corners[mesh.faceStarts[f] + 2])];
            float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product of two edges is twice as long as the triangle's area. Adding it
            // unnormalised is what weights by area: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give
            // (0, 0, 1), for an area of one half.
            float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            for (std::uint32_t k = mesh.faceStarts[f]; k < mesh.faceStarts[f + 1]; ++k)
                for (int i = 0; i < 3; ++i) faceNormalSums[3 * std::size_t(mesh.corners[k]) + i] += n[i];
        }
    }

    // Fresh for each mesh, so equal vertices are shared within a mesh but not between two of them.
    std::unordered_map<std::uint64_t, std::uint32_t> merged;
    std::vector<std::uint32_t> cornerVertex(mesh.corners.size());
    for (std::size_t k = 0; k < mesh.corners.size(); ++k) {
        std::uint32_t position = mesh.corners[k];
        // Without given normals this is a filler that makes the key depend on position alone. It
        // is not used as an index in that case, since the normal then comes from faceNormalSums.
        std::uint32_t normal = haveNormals ? mesh.normalCorners[k] : 0xffffffffu;
        // Position in the high half and normal in the low half: position 5 with normal 2 gives
        // 0x0000000500000002. Going through corners also means that a position no face uses makes
        // no vertex.
        std::uint64_t key = std::uint64_t(position) << 32 | normal;
        auto found = merged.find(key);
        if (found != merged.end()) {
            cornerVertex[k] = found->second;
            continue;
        }
        if (out->vertices.size() >= maxVertices) return false;
        // Zeroed, so a normal of no usable length or a mesh without texture coordinates leaves
        // zeros.
        MeshVertex v{};
        v.x = mesh.positions[3 * std::size_t(position)];
        v.y = mesh.positions[3 * std::size_t(position) + 1];
        v.z = mesh.positions[3 * std::size_t(position) + 2];
        const float* n =
            haveNormals ? &mesh.normals[3 * std::size_t(normal)] : &faceNormalSums[3 * std::size_t(position)];
        float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f && std::isfinite(length)) {
            v.nx = n[0] / length, v.ny = n[1] / length, v.nz = n[2] / length;
        }
        if (haveUvs) {
            v.u = mesh.uvs[2 * std::size_t(position)];
            v.v = mesh.uvs[2 * std::size_t(position) + 1];
        }
        // The number is the place in the merged vector, taken before the push, so it needs no
        // offset when the meshes are joined.
        cornerVertex[k] = std::uint32_t(out->vertices.size());
        merged.emplace(key, cornerVertex[k]);
        out->vertices.push_back(v);
    }

    std::size_t indexTotal = 0;
    // Starts from the triangles of earlier meshes, because maxIndices limits the merged total.
    for (const auto& list : materialTriangles) indexTotal += list.size();
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        std::uint32_t material = 0;
        // A single entry serves all faces. With no material list, 0 picks the one list made for
        // this mesh.
        if (!mesh.faceMaterials.empty()) material = mesh.faceMaterials[mesh.faceMaterials.size() == 1 ? 0 : f];
        std::vector<std::uint32_t>& list = materialTriangles[materialBase + material];
        const std::uint32_t first = mesh.faceStarts[f], stop = mesh.faceStarts[f + 1];
        // A face with n corners gives n - 2 triangles, so a quad adds 6. The test comes before the
        // indices are stored.
        indexTotal += 3 * std::size_t(stop - first - 2);
        if (indexTotal > maxIndices) return false;
        // All triangles share the face's first corner: a quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2,
        // 3, in the same winding order as the face.
        for (std::uint32_t k = first + 1; k + 1 < stop; ++k) {
            list.push_back(cornerVertex[first]);
            list.push_back(cornerVertex[k]);
            list.push_back(cornerVertex[k + 1]);
        }
    }
    ++meshCount;
    return true;
}

bool hasTextHeader(const char* text, std::size_t size)
{
    // The header is 16 characters: "xof ", four digits, "txt ", and the float size. The length
    // test has to come first, as memcmp would read past a shorter text.
    if (size < 16 || std::memcmp(text, "xof ", 4) != 0) return false;
    for (int i = 4; i < 8; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // Both float sizes are accepted because numbers in the text form are read from their digits,
    // in single precision either way.
    return std::memcmp(text + 8, "txt ", 4) == 0 &&
           (std::memcmp(text + 12, "0032", 4) == 0 || std::memcmp(text + 12, "0064", 4) == 0);
}

}  // namespace

bool parseXFile(const char* text, std::size_t size, MeshData* mesh)
{
    *mesh = MeshData{};
    if (!text || !hasTextHeader(text, size)) return false;
    // Parsing starts just after the header and writes vertices straight into *mesh, which is why a
    // failure has to clear it again.
    Parser parser{{text + 16, text + size}, mesh, {}};
    if (!parser.parseTopLevel()) {
        *mesh = MeshData{};
        return false;
    }
    for (const auto& list : parser.materialTriangles) {
        // The start is taken before the list is appended: lists of 6 and 3 indices give the
        // subsets 0, 6 and 6, 3.
        mesh->subsets.push_back({std::uint32_t(mesh->indices.size()), std::uint32_t(list.size())});
        mesh->indices.insert(mesh->indices.end(), list.begin(), list.end());
    }
    mesh->materialCount = std::uint32_t(mesh->subsets.size());
    return true;
}

bool loadXFile(const char* path, MeshData* mesh)
{
    *mesh = MeshData{};
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, maxXFileBytes, &bytes)) return false;
    // The bytes carry no terminating zero; the parser goes by the size it is given.
    return parseXFile(reinterpret_cast<const char*>(bytes.data()), bytes.size(), mesh);
}
