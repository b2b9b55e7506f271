// The meshes and textures in data/ against the match's physics, and every
// shipped file against the loaders' refusal of truncated input.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "render/loaders/image_data.h"
#include "render/loaders/mesh_data.h"

namespace {

std::string dataFile(const char* name) { return std::string(VANTAR_DATA_DIR) + "/" + name; }

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

MeshData loadShipped(const char* name)
{
    MeshData mesh;
    EXPECT_TRUE(loadXFile(dataFile(name).c_str(), &mesh)) << name;
    return mesh;
}

struct V3 {
    float x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 at(const MeshData& m, std::uint32_t index)
{
    const MeshVertex& v = m.vertices[m.indices[index]];
    return {v.x, v.y, v.z};
}
V3 normalAt(const MeshData& m, std::uint32_t index)
{
    const MeshVertex& v = m.vertices[m.indices[index]];
    return {v.nx, v.ny, v.nz};
}

// The first triangle a ray meets: its distance and the triangle's front
// normal (clockwise in left-handed axes: (b - a) x (c - a)).
struct Hit {
    float distance;
    V3 front;
};
std::optional<Hit> castRay(const MeshData& m, V3 origin, V3 direction)
{
    std::optional<Hit> nearest;
    for (std::uint32_t t = 0; t + 2 < m.indices.size(); t += 3) {
        V3 a = at(m, t), b = at(m, t + 1), c = at(m, t + 2);
        V3 e1 = sub(b, a), e2 = sub(c, a), p = cross(direction, e2);
        float det = dot(e1, p);
        if (std::fabs(det) < 1e-12f) continue;
        V3 s = sub(origin, a);
        float u = dot(s, p) / det;
        V3 q = cross(s, e1);
        float v = dot(direction, q) / det;
        float d = dot(e2, q) / det;
        if (u < -1e-6f || v < -1e-6f || u + v > 1.0f + 1e-6f || d <= 1e-6f) continue;
        if (!nearest || d < nearest->distance) nearest = Hit{d, cross(e1, e2)};
    }
    return nearest;
}

TEST(ShippedAssets, EveryTriangleFacesTheWayItsNormalsPoint)
{
    // Front faces are clockwise seen from outside; a face wound the other way
    // round would be culled and show the model's inside.
    for (const char* name : {"field.x", "racket.x", "disk.x"}) {
        SCOPED_TRACE(name);
        MeshData m = loadShipped(name);
        ASSERT_FALSE(m.indices.empty());
        EXPECT_LT(m.indices.size() / 3, 1000u) << "keep meshes lean for the software renderer";
        for (std::uint32_t t = 0; t < m.indices.size(); t += 3) {
            V3 front = cross(sub(at(m, t + 1), at(m, t)), sub(at(m, t + 2), at(m, t)));
            for (std::uint32_t k = 0; k < 3; ++k)
                ASSERT_GT(dot(front, normalAt(m, t + k)), 0.0f) << "triangle " << t / 3;
        }
    }
}

TEST(ShippedAssets, DiskAndRacketHaveTheirContactRadii)
{
    // Drawn at scale 0.15: radius 1.2 is the disk's 0.18, 1.3333 the racket's
    // 0.20; together the 0.38 at which they touch.
    struct Case {
        const char* name;
        float radius;
    };
    for (const Case& c : {Case{"disk.x", 1.2f}, Case{"racket.x", 1.3333333f}}) {
        SCOPED_TRACE(c.name);
        MeshData m = loadShipped(c.name);
        ASSERT_FALSE(m.vertices.empty());
        float widest = 0.0f, lowest = 1e9f, highest = -1e9f;
        std::set<std::tuple<float, float, float>> positions;
        for (const MeshVertex& v : m.vertices) {
            widest = std::fmax(widest, std::hypot(v.x, v.z));
            lowest = std::fmin(lowest, v.y);
            highest = std::fmax(highest, v.y);
            positions.insert({v.x, v.y, v.z});
        }
        EXPECT_NEAR(widest, c.radius, 1e-5f);
        EXPECT_NEAR(widest * 0.15f, c.radius == 1.2f ? 0.18f : 0.20f, 1e-6f);
        // Standing on its plane: the half-turned copy lies wholly below it.
        EXPECT_EQ(lowest, 0.0f);
        EXPECT_GT(highest, 0.0f);
        // Its own image under z -> -z, so that the half-turned copy (turned
        // about x after the racket's turn about y) mirrors it.
        for (const auto& [x, y, z] : positions)
            ASSERT_TRUE(positions.count({x, y, -z}) || z == 0.0f) << x << " " << y << " " << z;
    }
}

TEST(ShippedAssets, FieldRailsStandWhereTheWallsAre)
{
    MeshData m = loadShipped("field.x");
    ASSERT_FALSE(m.indices.empty());
    // Nothing in the plane y = 0: the ground quad is the playing surface.
    for (std::uint32_t t = 0; t < m.indices.size(); t += 3)
        ASSERT_FALSE(at(m, t).y == 0.0f && at(m, t + 1).y == 0.0f && at(m, t + 2).y == 0.0f) << "triangle " << t / 3;

    struct Ray {
        const char* what;
        V3 origin, direction;
        float distance;  // to the first face, which must face the ray
    };
    const Ray rays[] = {
        {"side rail at +x", {0, 0.05f, 0}, {1, 0, 0}, 1.60f},
        {"side rail at -x", {0, 0.05f, -2.3f}, {-1, 0, 0}, 1.60f},
        {"side rail near the corner", {0.5f, 0.05f, 2.37f}, {1, 0, 0}, 1.10f},
        {"player's end rail beside the goal", {0.62f, 0.05f, 0}, {0, 0, 1}, 2.38f},
        {"player's end rail near the corner", {-1.59f, 0.05f, 1}, {0, 0, 1}, 1.38f},
        {"computer's end rail", {1.0f, 0.05f, 0}, {0, 0, -1}, 2.38f},
        {"into the player's goal", {0.6f, 0.05f, 0}, {0, 0, 1}, 2.66f},
        {"into the computer's goal", {-0.6f, 0.05f, 0}, {0, 0, -1}, 2.66f},
        {"goal opening's side", {0, 0.05f, 2.5f}, {1, 0, 0}, 0.61f},
        {"goal opening's other side", {0, 0.05f, -2.45f}, {-1, 0, 0}, 0.61f},
        // The reflection under the ground, facing the same way.
        {"mirrored side rail", {0, -0.05f, 1}, {1, 0, 0}, 1.60f},
        {"mirrored end rail", {-1.0f, -0.05f, 0}, {0, 0, -1}, 2.38f},
        {"mirrored goal opening", {0, -0.05f, -2.5f}, {-1, 0, 0}, 0.61f},
        // Looking down: through y = 0 and the reflections to the dark base.
        {"the base under the centre", {0, 1, 0}, {0, -1, 0}, 1.45f},
        {"the base inside a goal", {0, 1, 2.5f}, {0, -1, 0}, 1.45f},
    };
    for (const Ray& r : rays) {
        SCOPED_TRACE(r.what);
        std::optional<Hit> hit = castRay(m, r.origin, r.direction);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, r.distance, 1e-5f);
        EXPECT_LT(dot(hit->front, r.direction), 0.0f);
    }
    // The goal opening is 0.61 either side of the centre line: the rail's
    // inner face ends there.
    for (float x : {0.605f, -0.605f}) EXPECT_NEAR(castRay(m, {x, 0.05f, 0}, {0, 0, 1})->distance, 2.66f, 1e-5f);
    for (float x : {0.615f, -0.615f}) EXPECT_NEAR(castRay(m, {x, 0.05f, 0}, {0, 0, 1})->distance, 2.38f, 1e-5f);
}

TEST(ShippedAssets, TexturesDecodeAtPowerOfTwoSizes)
{
    for (const char* name : {"field.bmp", "racket.bmp", "disk.bmp", "ground.bmp"}) {
        SCOPED_TRACE(name);
        ImageData image;
        ASSERT_TRUE(loadBmpFile(dataFile(name).c_str(), &image));
        EXPECT_EQ(image.width & (image.width - 1), 0u);
        EXPECT_EQ(image.height & (image.height - 1), 0u);
        for (std::uint32_t p : image.pixels) ASSERT_EQ(p >> 24, 0xffu);  // opaque: the ground's alpha is its colour's
    }
}

TEST(ShippedAssets, EveryTruncationIsRefused)
{
    for (const char* name : {"field.x", "racket.x", "disk.x"}) {
        SCOPED_TRACE(name);
        std::string text = readAll(dataFile(name));
        ASSERT_FALSE(text.empty());
        MeshData mesh;
        // The files end in a closing brace and a newline; without the newline
        // the file is still whole.
        for (std::size_t length = 0; length + 1 < text.size(); ++length)
            ASSERT_FALSE(parseXFile(text.data(), length, &mesh)) << length;
    }
    for (const char* name : {"racket.bmp", "disk.bmp"}) {
        SCOPED_TRACE(name);
        std::string bytes = readAll(dataFile(name));
        ImageData image;
        for (std::size_t length = 0; length < bytes.size(); length += 7)
            ASSERT_FALSE(decodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), length, &image)) << length;
    }
}

}  // namespace
