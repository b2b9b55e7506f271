// Meshes merged from an X file, and the X file parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One vertex in the layout every mesh is drawn with (position, normal,
// texture coordinates), in the file's own units and left-handed axes.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct MeshSubset {
    std::uint32_t firstIndex;  // into MeshData::indices
    std::uint32_t indexCount;  // a multiple of 3
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, three a face, grouped by subset
    std::vector<MeshSubset> subsets;     // one per material; one when the mesh names none
    std::uint32_t materialCount = 0;     // what the loader reports: subsets.size()
};

// Parses an X file held in memory (text form, "xof 0303txt 0032" and its
// kin): every Mesh in the file, inside any Frame, transformed by the frames'
// FrameTransformMatrix and merged into one; faces with more than three
// corners are fanned into triangles. Each Mesh brings its MeshMaterialList's
// materials (one index a face, or one for every face), or one material when
// it names none; subsets follow in that order. A vertex is made for each
// distinct pair of position and normal; a mesh without MeshNormals gets, at
// each position, the area-weighted mean of the normals of the faces there.
// Returns false, leaving *mesh empty, on anything malformed: bad header, a count that does not match, an index out
// of range, numbers that are not finite, more than the limits allow.
bool parseXFile(const char* text, std::size_t size, MeshData* mesh);
bool loadXFile(const char* path, MeshData* mesh);
