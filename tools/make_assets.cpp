// make_assets: writes the game's meshes and textures into a folder (by
// default data/): field.x, racket.x, disk.x and field.bmp, racket.bmp,
// disk.bmp, ground.bmp. Deterministic: the same bytes on every run.
//
// The shapes follow the match's physics. The disk stops 1.42 across and 2.2
// along from the centre, the racket 1.40 and 2.18, and they touch at 0.38
// between centres: the disk is a puck of radius 0.18 and the racket a mallet
// of radius 0.20, both drawn at scale 0.15, so their meshes have radii 1.2
// and 1.3333333. The rails' inner faces stand at x = +-1.60 and z = +-2.38,
// with goal openings of half-width 0.61 (0.43 plus the disk's radius).
//
// The playing surface is the renderer's translucent ground quad at y = 0;
// the field has nothing in that plane. It holds the rails above the plane,
// their mirror image below it (what the glossy surface reflects), and a dark
// base with the table's skirts further down. The disk and the racket are
// surfaces of revolution standing on y = 0, so that the renderer's
// half-turned copy of each (about x, after any turn about y) is also its
// mirror image under the table.
//
// Front faces are clockwise seen from outside, in left-handed axes (x
// right, y up, z away): the renderer culls faces counter-clockwise on screen.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Vertex {
    Vec3 position, normal;
    float u, v;
};

// A mesh as written to the file. Vertices are kept unique by their written
// text, so no two vertices of a file carry the same position, normal and
// texture coordinates.
struct MeshBuild {
    std::vector<std::string> vertexText;
    std::vector<Vertex> vertices;
    std::map<std::string, std::uint32_t> vertexIndex;
    std::vector<std::vector<std::uint32_t>> faces;
    std::vector<std::uint32_t> faceMaterials;
    std::vector<std::string> materials;  // empty: the mesh names no material
};

std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(value));
    if (std::string(text) == "-0.000000") return "0.000000";
    return text;
}

std::uint32_t addVertex(MeshBuild& mesh, const Vertex& v)
{
    std::string key = number(v.position.x) + ";" + number(v.position.y) + ";" + number(v.position.z) + ";" +
                      number(v.normal.x) + ";" + number(v.normal.y) + ";" + number(v.normal.z) + ";" + number(v.u) +
                      ";" + number(v.v);
    auto found = mesh.vertexIndex.find(key);
    if (found != mesh.vertexIndex.end()) return found->second;
    std::uint32_t index = std::uint32_t(mesh.vertices.size());
    mesh.vertexIndex.emplace(key, index);
    mesh.vertices.push_back(v);
    return index;
}

// Adds a face whose corners all share `normal` (or carry their own), turned
// so that it is clockwise seen from the side its normal points to.
void addFace(MeshBuild& mesh, std::vector<Vertex> corners, std::uint32_t material, Vec3 facing)
{
    Vec3 winding = cross(sub(corners[1].position, corners[0].position), sub(corners[2].position, corners[0].position));
    if (dot(winding, facing) < 0.0f) std::vector<Vertex>(corners.rbegin(), corners.rend()).swap(corners);
    std::vector<std::uint32_t> face;
    for (const Vertex& c : corners) face.push_back(addVertex(mesh, c));
    mesh.faces.push_back(face);
    mesh.faceMaterials.push_back(material);
}

// Texture rectangles, in texture coordinates.
struct Region {
    float u0, v0, u1, v1;
    float u(float t) const { return u0 + (u1 - u0) * t; }
    float v(float t) const { return v0 + (v1 - v0) * t; }
};

// --- The field -------------------------------------------------------------

constexpr float railInnerX = 1.60f;
constexpr float railInnerZ = 2.38f;
constexpr float tableOuterX = 1.75f;  // the ground quad's edges (1.7, 2.7) lie under the rails
constexpr float tableOuterZ = 2.75f;
constexpr float goalHalfWidth = 0.61f;
constexpr float goalBackZ = 2.66f;  // the disk's edge reaches 2.42 + 0.18 = 2.60 at the goal line
constexpr float railHeight = 0.10f;
constexpr float baseDepth = 0.45f;  // the base's top, below the reflections (the racket's reaches -0.3)
constexpr float skirtBottom = -0.60f;

// field.bmp is 256 x 512, in four columns: the side rails (with the centre
// and zone marks along their length), the player's end, the computer's end,
// and a last column holding the goal net above and the dark base below.
constexpr int fieldWidth = 256, fieldHeight = 512;
Region inset(float u0, float v0, float u1, float v1)
{
    const float du = 2.0f / fieldWidth, dv = 2.0f / fieldHeight;  // keep off the neighbours' texels
    return {u0 + du, v0 + dv, u1 - du, v1 - dv};
}
const Region sideRailRegion = inset(0.0f, 0.0f, 0.25f, 1.0f);
const Region playerEndRegion = inset(0.25f, 0.0f, 0.5f, 1.0f);
const Region computerEndRegion = inset(0.5f, 0.0f, 0.75f, 1.0f);
const Region netRegion = inset(0.75f, 0.0f, 1.0f, 0.5f);
const Region baseRegion = inset(0.75f, 0.5f, 1.0f, 1.0f);

enum FieldMaterial : std::uint32_t { RailMaterial = 0, NetMaterial = 1 };

// One axis-aligned rectangle of a box face. `axis` is the face's normal
// axis (0 x, 1 y, 2 z) and `side` its direction; the other two coordinates
// span [a0, a1] x [b0, b1] in axis order.
struct Rect {
    int axis;
    float side, at, a0, a1, b0, b1;
};

Vec3 point(int axis, float at, float a, float b)
{
    if (axis == 0) return {at, a, b};
    if (axis == 1) return {a, at, b};
    return {a, b, at};
}

// The texture coordinates of a field point: v runs along the rail's length
// (z for the side rails, x for the end rails) over the whole table, so that
// marks line up; u runs across the face.
void addFieldRect(MeshBuild& mesh, const Rect& r, const Region& region, bool alongZ, std::uint32_t material,
                  bool mirrored)
{
    std::vector<Vertex> corners;
    const float as[4] = {r.a0, r.a0, r.a1, r.a1}, bs[4] = {r.b0, r.b1, r.b1, r.b0};
    Vec3 normal = {r.axis == 0 ? r.side : 0.0f, r.axis == 1 ? r.side : 0.0f, r.axis == 2 ? r.side : 0.0f};
    for (int k = 0; k < 4; ++k) {
        Vec3 p = point(r.axis, r.at, as[k], bs[k]);
        float along = alongZ ? (tableOuterZ - p.z) / (2.0f * tableOuterZ) : (tableOuterX - p.x) / (2.0f * tableOuterX);
        // Across: whichever of the face's coordinates is not the one along.
        float across;
        if (r.axis == 1)
            across = alongZ ? (p.x * (p.x < 0 ? -1.0f : 1.0f) - railInnerX) / (tableOuterX - railInnerX)
                            : (p.z * (p.z < 0 ? -1.0f : 1.0f) - railInnerZ) / (tableOuterZ - railInnerZ);
        else across = p.y / railHeight;
        if (across < 0.0f) across = 0.0f;
        if (across > 1.0f) across = 1.0f;
        corners.push_back({p, normal, region.u(across), region.v(along)});
    }
    if (mirrored) {
        for (Vertex& c : corners) {
            c.position.y = -c.position.y;
            c.normal.y = -c.normal.y;
        }
        normal.y = -normal.y;
    }
    addFace(mesh, corners, material, normal);
}

// The rails, above y = 0; with `mirrored`, their image below it, without
// the faces that only the outside of the table would show.
MeshBuild makeRails(bool mirrored)
{
    MeshBuild mesh;
    mesh.materials = {"Rail", "GoalNet"};
    const float h = railHeight;
    for (float s : {1.0f, -1.0f}) {  // the side rails, at +x and -x
        const float inner = s * railInnerX, outer = s * tableOuterX;
        float x0 = inner < outer ? inner : outer, x1 = inner < outer ? outer : inner;
        if (!mirrored)
            addFieldRect(mesh, {1, 1.0f, h, x0, x1, -tableOuterZ, tableOuterZ}, sideRailRegion, true, RailMaterial,
                         false);
        addFieldRect(mesh, {0, -s, inner, 0.0f, h, -railInnerZ, railInnerZ}, sideRailRegion, true, RailMaterial,
                     mirrored);
        if (!mirrored) {
            addFieldRect(mesh, {0, s, outer, 0.0f, h, -tableOuterZ, tableOuterZ}, sideRailRegion, true, RailMaterial,
                         false);
            addFieldRect(mesh, {2, 1.0f, tableOuterZ, x0, x1, 0.0f, h}, sideRailRegion, true, RailMaterial, false);
            addFieldRect(mesh, {2, -1.0f, -tableOuterZ, x0, x1, 0.0f, h}, sideRailRegion, true, RailMaterial, false);
        }
    }
    for (float e : {1.0f, -1.0f}) {  // the end rails: +z the player's, -z the computer's
        const Region& region = e > 0 ? playerEndRegion : computerEndRegion;
        const float inner = e * railInnerZ, outer = e * tableOuterZ, back = e * goalBackZ;
        auto span = [](float a, float b) { return a < b ? std::pair{a, b} : std::pair{b, a}; };
        auto [z0, z1] = span(inner, outer);
        auto [zb0, zb1] = span(back, outer);
        auto [zm0, zm1] = span(inner, back);
        for (float s : {1.0f, -1.0f}) {  // the rail on either side of the goal opening
            auto [x0, x1] = span(s * goalHalfWidth, s * railInnerX);
            if (!mirrored) addFieldRect(mesh, {1, 1.0f, h, x0, x1, z0, z1}, region, false, RailMaterial, false);
            addFieldRect(mesh, {2, -e, inner, x0, x1, 0.0f, h}, region, false, RailMaterial, mirrored);
            if (!mirrored) addFieldRect(mesh, {2, e, outer, x0, x1, 0.0f, h}, region, false, RailMaterial, false);
            // The side of the goal opening, facing the goal's centre line.
            addFieldRect(mesh, {0, -s, s * goalHalfWidth, 0.0f, h, zm0, zm1}, netRegion, false, NetMaterial, mirrored);
        }
        // The back of the goal.
        if (!mirrored) {
            addFieldRect(mesh, {1, 1.0f, h, -goalHalfWidth, goalHalfWidth, zb0, zb1}, region, false, RailMaterial,
                         false);
            addFieldRect(mesh, {2, e, outer, -goalHalfWidth, goalHalfWidth, 0.0f, h}, region, false, RailMaterial,
                         false);
        }
        addFieldRect(mesh, {2, -e, back, -goalHalfWidth, goalHalfWidth, 0.0f, h}, netRegion, false, NetMaterial,
                     mirrored);
    }
    return mesh;
}

// The dark base, built about its own top and moved down by its frame: the
// top seen through the ground between the reflections, and the skirts that
// carry the rails' outer faces down to the table's foot.
MeshBuild makeBase()
{
    MeshBuild mesh;  // names no material: one subset
    const float X = tableOuterX, Z = tableOuterZ, top = baseDepth, bottom = skirtBottom + baseDepth;
    auto flat = [&](Vec3 p, Vec3 n, float s, float t) { return Vertex{p, n, baseRegion.u(s), baseRegion.v(t)}; };
    const Vec3 up{0, 1, 0};
    addFace(mesh,
            {flat({X, 0, -Z}, up, 0, 0), flat({-X, 0, -Z}, up, 1, 0), flat({-X, 0, Z}, up, 1, 0.5f),
             flat({X, 0, Z}, up, 0, 0.5f)},
            0, up);
    struct Skirt {
        Vec3 normal, a, b;
    };
    const Skirt skirts[] = {{{1, 0, 0}, {X, 0, -Z}, {X, 0, Z}},
                            {{-1, 0, 0}, {-X, 0, -Z}, {-X, 0, Z}},
                            {{0, 0, 1}, {-X, 0, Z}, {X, 0, Z}},
                            {{0, 0, -1}, {-X, 0, -Z}, {X, 0, -Z}}};
    for (const Skirt& s : skirts) {
        Vec3 a0{s.a.x, top, s.a.z}, a1{s.a.x, bottom, s.a.z}, b0{s.b.x, top, s.b.z}, b1{s.b.x, bottom, s.b.z};
        addFace(mesh,
                {flat(a0, s.normal, 0, 0.6f), flat(b0, s.normal, 1, 0.6f), flat(b1, s.normal, 1, 1),
                 flat(a1, s.normal, 0, 1)},
                0, s.normal);
    }
    return mesh;
}

// --- Surfaces of revolution ------------------------------------------------

// A profile point: radius and height, and whether the surface folds there
// (a crease gets a normal from each side) or runs on smoothly.
struct ProfilePoint {
    float r, y;
    bool crease;
};

// Arc-length fractions of the profile's points, 0 at the first and 1 at the last.
std::vector<float> arcFractions(const std::vector<ProfilePoint>& profile)
{
    std::vector<float> at{0.0f};
    for (std::size_t i = 1; i < profile.size(); ++i)
        at.push_back(at.back() + std::hypot(profile[i].r - profile[i - 1].r, profile[i].y - profile[i - 1].y));
    for (float& a : at) a /= at.back();
    return at;
}

// Turns the profile about y in `segments` steps. u runs round (a seam at
// angle 0), v along the profile; the last point must lie on the axis.
MeshBuild makeRevolution(const std::vector<ProfilePoint>& profile, int segments, const char* material)
{
    MeshBuild mesh;
    mesh.materials = {material};
    const std::size_t n = profile.size();
    std::vector<float> v = arcFractions(profile);
    // The outward normal of each segment in the (r, y) plane.
    std::vector<std::pair<float, float>> segmentNormal;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        float dr = profile[i + 1].r - profile[i].r, dy = profile[i + 1].y - profile[i].y, l = std::hypot(dr, dy);
        segmentNormal.push_back({dy / l, -dr / l});
    }
    auto normalAt = [&](std::size_t i, bool leaving) {
        if (i == n - 1) return std::pair{0.0f, 1.0f};  // on the axis, straight up
        if (i == 0) return segmentNormal[0];
        if (profile[i].crease) return leaving ? segmentNormal[i] : segmentNormal[i - 1];
        float nr = segmentNormal[i - 1].first + segmentNormal[i].first,
              ny = segmentNormal[i - 1].second + segmentNormal[i].second;
        float l = std::hypot(nr, ny);
        return std::pair{nr / l, ny / l};
    };
    const float turn = 6.283184f;  // two half turns of 3.141592
    auto vertex = [&](std::size_t i, int step, bool leaving, float uShift = 0.0f) {
        float fraction = (float(step) + uShift) / float(segments);
        // The far half of the turn mirrors the near one exactly, so that the
        // shape is its own image under z -> -z.
        float c, s;
        if (uShift == 0.0f && step % segments == 0) {
            c = 1.0f, s = 0.0f;
        } else if (uShift == 0.0f && 2 * step == segments) {
            c = -1.0f, s = 0.0f;
        } else if (2.0f * (float(step) + uShift) > float(segments)) {
            float angle = turn * ((float(segments - step) - uShift) / float(segments));
            c = cosf(angle), s = -sinf(angle);
        } else {
            float angle = turn * fraction;
            c = cosf(angle), s = sinf(angle);
        }
        auto [nr, ny] = normalAt(i, leaving);
        Vec3 p{profile[i].r * c, profile[i].y, profile[i].r * s};
        Vec3 normal{nr * c, ny, nr * s};
        return Vertex{p, normal, fraction, v[i]};
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (int step = 0; step < segments; ++step) {
            Vertex a = vertex(i, step, true), d = vertex(i, step + 1, true);
            Vertex b = vertex(i + 1, step, false);
            Vec3 facing{a.normal.x + b.normal.x, a.normal.y + b.normal.y, a.normal.z + b.normal.z};  // outward
            if (i + 2 == n) {  // the cap round the axis: triangles to one point on it
                Vertex apex = vertex(i + 1, step, false, 0.5f);
                apex.position = {0.0f, profile[i + 1].y, 0.0f};
                addFace(mesh, {a, apex, d}, 0, facing);
            } else {
                addFace(mesh, {a, b, vertex(i + 1, step + 1, false), d}, 0, facing);
            }
        }
    }
    return mesh;
}

// The mallet: a base of radius 1.3333333 (0.20 at scale 0.15), a neck and a knob.
const std::vector<ProfilePoint> racketProfile = {
    {1.3333333f, 0.0f, false}, {1.3333333f, 0.30f, true}, {1.22f, 0.46f, false}, {1.0f, 0.52f, false},
    {0.62f, 0.56f, true},      {0.42f, 0.75f, false},     {0.40f, 1.25f, false}, {0.56f, 1.45f, false},
    {0.62f, 1.65f, false},     {0.52f, 1.86f, false},     {0.30f, 1.98f, false}, {0.0f, 2.02f, false},
};
// The puck: radius 1.2 (0.18 at scale 0.15), a bevelled rim and a recessed top.
const std::vector<ProfilePoint> diskProfile = {
    {1.2f, 0.0f, false},  {1.2f, 0.20f, true},  {1.13f, 0.29f, false}, {1.02f, 0.31f, true},
    {0.80f, 0.31f, true}, {0.74f, 0.26f, true}, {0.0f, 0.26f, false},
};

// --- Writing X files -------------------------------------------------------

void writeMesh(std::string& out, const MeshBuild& mesh, const char* name, const char* indent)
{
    std::string in = indent;
    out += in + "Mesh " + name + " {\n";
    out += in + " " + std::to_string(mesh.vertices.size()) + ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3& p = mesh.vertices[i].position;
        out += in + " " + number(p.x) + ";" + number(p.y) + ";" + number(p.z) + ";" +
               (i + 1 < mesh.vertices.size() ? ",\n" : ";\n");
    }
    auto faceList = [&](std::string& text) {
        text += in + " " + std::to_string(mesh.faces.size()) + ";\n";
        for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
            text += in + " " + std::to_string(mesh.faces[f].size()) + ";";
            for (std::size_t k = 0; k < mesh.faces[f].size(); ++k)
                text += std::to_string(mesh.faces[f][k]) + (k + 1 < mesh.faces[f].size() ? "," : "");
            text += f + 1 < mesh.faces.size() ? ";,\n" : ";;\n";
        }
    };
    faceList(out);
    out += in + " MeshNormals {\n";
    out += in + " " + std::to_string(mesh.vertices.size()) + ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3& n = mesh.vertices[i].normal;
        out += in + " " + number(n.x) + ";" + number(n.y) + ";" + number(n.z) + ";" +
               (i + 1 < mesh.vertices.size() ? ",\n" : ";\n");
    }
    faceList(out);  // each vertex has its own normal, by the same index
    out += in + " }\n";
    out += in + " MeshTextureCoords {\n";
    out += in + " " + std::to_string(mesh.vertices.size()) + ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        out += in + " " + number(mesh.vertices[i].u) + ";" + number(mesh.vertices[i].v) + ";" +
               (i + 1 < mesh.vertices.size() ? ",\n" : ";\n");
    out += in + " }\n";
    if (!mesh.materials.empty()) {
        out += in + " MeshMaterialList {\n";
        out += in + " " + std::to_string(mesh.materials.size()) + ";\n";
        out += in + " " + std::to_string(mesh.faceMaterials.size()) + ";\n";
        for (std::size_t f = 0; f < mesh.faceMaterials.size(); ++f)
            out +=
                in + " " + std::to_string(mesh.faceMaterials[f]) + (f + 1 < mesh.faceMaterials.size() ? ",\n" : ";\n");
        for (const std::string& material : mesh.materials) {
            out += in + "  Material " + material + " {\n";
            out += in + "   1.000000;1.000000;1.000000;1.000000;;\n";
            out += in + "   0.000000;\n";
            out += in + "   0.000000;0.000000;0.000000;;\n";
            out += in + "   0.000000;0.000000;0.000000;;\n";
            out += in + "  }\n";
        }
        out += in + " }\n";
    }
    out += in + "}\n";
}

std::string matrix(float tx, float ty, float tz)
{
    return "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
           "0.000000,0.000000,1.000000,0.000000," +
           number(tx) + "," + number(ty) + "," + number(tz) + ",1.000000;;";
}

const char* const xHeader = "xof 0303txt 0032\n// Made by tools/make_assets.cpp; do not edit by hand.\n";

std::string fieldFile()
{
    std::string out = xHeader;
    out += "Frame Field {\n FrameTransformMatrix { " + matrix(0, 0, 0) + " }\n";
    out += " Frame Rails {\n  FrameTransformMatrix { " + matrix(0, 0, 0) + " }\n";
    writeMesh(out, makeRails(false), "Rails", "  ");
    out += " }\n Frame Reflection {\n  FrameTransformMatrix { " + matrix(0, 0, 0) + " }\n";
    writeMesh(out, makeRails(true), "Reflection", "  ");
    out += " }\n Frame Base {\n  FrameTransformMatrix { " + matrix(0, -baseDepth, 0) + " }\n";
    writeMesh(out, makeBase(), "Base", "  ");
    out += " }\n}\n";
    return out;
}

std::string racketFile()
{
    std::string out = xHeader;
    out += "Frame Racket {\n FrameTransformMatrix { " + matrix(0, 0, 0) + " }\n";
    writeMesh(out, makeRevolution(racketProfile, 20, "Racket"), "Racket", " ");
    out += "}\n";
    return out;
}

std::string diskFile()
{
    std::string out = xHeader;
    writeMesh(out, makeRevolution(diskProfile, 20, "Disk"), "Disk", "");
    return out;
}

// --- Textures --------------------------------------------------------------

struct Colour {
    float r, g, b;  // 0 to 255
};

Colour mix(Colour a, Colour b, float t)
{
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour shade(Colour c, float f) { return {c.r * f, c.g * f, c.b * f}; }

struct Picture {
    int width, height;
    std::vector<Colour> pixels;  // rows from the top
};

template <typename Paint>
Picture paint(int width, int height, Paint colourAt)
{
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(colourAt((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height)));
    return picture;
}

// A 24-bit BMP, rows from the bottom, each padded to four bytes.
std::string bmpFile(const Picture& p)
{
    const std::uint32_t rowBytes = (std::uint32_t(p.width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * std::uint32_t(p.height);
    std::string out;
    auto put16 = [&](std::uint32_t v) { out += char(v & 0xff), out += char(v >> 8 & 0xff); };
    auto put32 = [&](std::uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
    out += "BM";
    put32(54 + pixelBytes), put32(0), put32(54);
    put32(40), put32(std::uint32_t(p.width)), put32(std::uint32_t(p.height)), put16(1), put16(24);
    put32(0), put32(pixelBytes), put32(2835), put32(2835), put32(0), put32(0);
    auto byte = [](float v) { return char(std::uint8_t(std::lround(v < 0 ? 0 : v > 255 ? 255 : v))); };
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const Colour& c = p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)];
            out += byte(c.b), out += byte(c.g), out += byte(c.r);
        }
        out.append(rowBytes - std::uint32_t(p.width) * 3, '\0');
    }
    return out;
}

// How much of a line of half-width `half` covers a texel at `distance`
// from its centre, for texels `texel` wide: a one-texel soft edge.
float cover(float distance, float half, float texel)
{
    float c = 0.5f + (half - std::fabs(distance)) / texel;
    return c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c;
}

const Colour playerBlue{38, 104, 214}, computerRed{208, 52, 44}, railSilver{214, 220, 228}, markRed{200, 40, 48},
    markBlue{40, 86, 196}, netDark{30, 33, 40}, baseDark{22, 24, 30};

Picture fieldPicture()
{
    return paint(fieldWidth, fieldHeight, [](float u, float v) {
        const float texel = 1.0f / fieldHeight;
        int column = int(u * 4.0f);
        float across = u * 4.0f - float(column);  // 0 at the inner edge of a rail face, 1 at the outer
        if (column == 0) {
            // Side rails: silver, darker toward the foot, with the centre
            // mark in red and the zone marks in blue across their tops.
            float z = tableOuterZ - v * 2.0f * tableOuterZ;
            Colour c = shade(railSilver, 0.86f + 0.14f * across);
            c = mix(c, markRed, cover(z, 0.03f, texel * 5.5f));
            c = mix(c, markBlue, cover(std::fabs(z) - 1.1f, 0.03f, texel * 5.5f));
            c = mix(c, z > 0 ? playerBlue : computerRed, cover(std::fabs(z) - 2.56f, 0.18f, texel * 5.5f));
            return c;
        }
        if (column == 1 || column == 2) {
            // End rails in their side's colour, with a light stripe along the top.
            Colour c = shade(column == 1 ? playerBlue : computerRed, 0.82f + 0.18f * across);
            return mix(c, Colour{240, 240, 240}, cover(across - 0.5f, 0.06f, 4.0f / fieldWidth));
        }
        if (v < 0.5f) {
            // The goal net: a dark mesh of light threads.
            float gu = across * 12.0f, gv = v * 2.0f * 24.0f;
            float thread =
                std::fmax(cover(gu - std::round(gu), 0.08f, 0.25f), cover(gv - std::round(gv), 0.08f, 0.25f));
            return mix(netDark, Colour{150, 156, 166}, 0.6f * thread);
        }
        return shade(baseDark, 0.8f + 0.4f * (v - 0.5f));
    });
}

// The ground: a light glossy surface with the markings of the table. The
// renderer maps u = (1.7 - x) / 3.4 and v = (2.7 - z) / 5.4.
Picture groundPicture()
{
    const int width = 128, height = 256;
    return paint(width, height, [](float u, float v) {
        const float x = 1.7f - 3.4f * u, z = 2.7f - 5.4f * v, texel = 5.4f / 256.0f;
        Colour c{236, 242, 247};
        float centreDistance = std::hypot(x, z);
        float az = std::fabs(z);
        // Behind the goal lines, inside the openings: the goal's floor.
        if (az > railInnerZ && std::fabs(x) < goalHalfWidth) c = Colour{150, 158, 170};
        // The goal creases: tinted half discs of radius 0.61 before each goal.
        float crease = std::hypot(x, az - railInnerZ);
        if (az <= railInnerZ && crease < goalHalfWidth) c = Colour{206, 224, 246};
        c = mix(c, markBlue, cover(crease - 0.61f, 0.018f, texel) * (az <= railInnerZ ? 1.0f : 0.0f));
        c = mix(c, markRed, cover(z, 0.025f, texel));                        // centre line
        c = mix(c, markBlue, cover(centreDistance - 0.45f, 0.018f, texel));  // centre circle
        c = mix(c, markBlue, cover(centreDistance, 0.05f, texel));           // centre spot
        c = mix(c, markBlue, cover(az - 1.1f, 0.03f, texel));                // zone lines
        c = mix(c, markRed, cover(az - railInnerZ, 0.015f, texel) * (std::fabs(x) < goalHalfWidth ? 1.0f : 0.0f));
        return c;
    });
}

// The racket and the disk: colour by v alone (along the profile), so that
// every turn of them looks the same and the half-turned copy mirrors them.
template <typename Band>
Picture profilePicture(Band colourAtV)
{
    return paint(64, 64, [&](float, float v) { return colourAtV(v); });
}

Picture racketPicture()
{
    std::vector<float> at = arcFractions(racketProfile);
    const Colour red{222, 34, 40}, white{246, 246, 246}, dark{58, 20, 24};
    return profilePicture([=](float v) {
        if (v < at[1]) return mix(shade(red, 0.75f), red, v / at[1]);  // the base's side
        if (v < at[3]) return white;                                   // the rim
        if (v < at[4]) return red;                                     // the base's top
        if (v < at[6]) return dark;                                    // the neck
        if (v > at[7] && v < at[8]) return white;                      // a ring round the knob
        return red;
    });
}

Picture diskPicture()
{
    std::vector<float> at = arcFractions(diskProfile);
    const Colour yellow{255, 206, 28}, black{24, 24, 28}, orange{244, 128, 20};
    return profilePicture([=](float v) {
        if (v < at[1])
            return mix(yellow, black, cover(v - at[1] * 0.5f, at[1] * 0.12f, 1.0f / 64.0f));  // a line round the side
        if (v < at[3]) return Colour{250, 250, 250};                                          // the bevel
        if (v < at[5]) return yellow;                                                         // the rim's top
        float t = (v - at[5]) / (1.0f - at[5]);  // across the recess, rim to centre
        return t > 0.45f && t < 0.6f ? black : orange;
    });
}

bool writeFile(const std::string& folder, const char* name, const std::string& bytes)
{
    std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "data";
    bool ok = writeFile(folder, "field.x", fieldFile());
    ok = writeFile(folder, "racket.x", racketFile()) && ok;
    ok = writeFile(folder, "disk.x", diskFile()) && ok;
    ok = writeFile(folder, "field.bmp", bmpFile(fieldPicture())) && ok;
    ok = writeFile(folder, "racket.bmp", bmpFile(racketPicture())) && ok;
    ok = writeFile(folder, "disk.bmp", bmpFile(diskPicture())) && ok;
    ok = writeFile(folder, "ground.bmp", bmpFile(groundPicture())) && ok;
    return ok ? 0 : 1;
}
