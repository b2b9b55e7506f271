// Our X file loader against assimp's on every mesh we ship: the same
// triangles and the same distinct vertices in each subset. assimp is linked
// into this test only; the game never reads a file with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/loaders/mesh_data.h"

namespace {

using Counts = std::vector<std::pair<std::size_t, std::size_t>>;  // (vertices, triangles), sorted

// assimp keeps one mesh per (mesh, material) that has faces, with a vertex
// per distinct position, normal and texture coordinates once joined.
Counts assimpCounts(const std::string& path)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(
        path, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
    Counts counts;
    if (!scene) {
        ADD_FAILURE() << "assimp: " << importer.GetErrorString();
        return counts;
    }
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        counts.push_back({scene->mMeshes[i]->mNumVertices, scene->mMeshes[i]->mNumFaces});
    std::sort(counts.begin(), counts.end());
    return counts;
}

// Ours: the subsets with faces, each counted by the vertices it uses.
Counts ourCounts(const MeshData& mesh)
{
    Counts counts;
    for (const MeshSubset& s : mesh.subsets) {
        if (s.indexCount == 0) continue;
        std::set<std::uint32_t> used(mesh.indices.begin() + s.firstIndex,
                                     mesh.indices.begin() + s.firstIndex + s.indexCount);
        counts.push_back({used.size(), s.indexCount / 3});
    }
    std::sort(counts.begin(), counts.end());
    return counts;
}

TEST(AssimpCrossCheck, ShippedMeshesAgreeSubsetBySubset)
{
    for (const char* name : {"field.x", "racket.x", "disk.x"}) {
        SCOPED_TRACE(name);
        std::string path = std::string(VANTAR_DATA_DIR) + "/" + name;
        MeshData mesh;
        ASSERT_TRUE(loadXFile(path.c_str(), &mesh));
        Counts ours = ourCounts(mesh);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours, assimpCounts(path));
    }
}

}  // namespace
