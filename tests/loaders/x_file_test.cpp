// The X file parser on small files written here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/loaders/mesh_data.h"

namespace {

// This header is accepted as it stands, so a test that puts it before its body and sees a refusal
// knows that the body caused it. The cases about the header write their own instead.
const std::string header = "xof 0303txt 0032\n";

// A unit quad in the plane z = 0, one four-cornered face, clockwise seen
// from -z; `children` goes inside the Mesh after the faces.
std::string quadMesh(const std::string& children = "")
{
    // The corners run (0,0), (0,1), (1,1), (1,0), so vertex 2 is the (1, 1, 0) corner that tests
    // look up by index. `children` must close its own braces, since the last brace added here ends
    // the Mesh.
    return "Mesh quad {\n 4;\n 0.0;0.0;0.0;,\n 0.0;1.0;0.0;,\n 1.0;1.0;0.0;,\n 1.0;0.0;0.0;;\n"
           " 1;\n 4;0,1,2,3;;\n" +
           children + "}\n";
}

// Two triangles sharing an edge, materials given per face.
std::string twoTriangles(const std::string& children)
{
    // The faces are 0,1,2 and 0,2,3, the same two triangles that the quad's face fans into, but as
    // two faces each can have its own material and normals. Corners 0 and 2 are the shared ones.
    return "Mesh {\n 4;\n 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n 2;\n 3;0,1,2;, 3;0,2,3;;\n" + children + "}\n";
}

// The length goes along with the pointer, so the parser must stop at the size given and not look
// for a terminating zero.
bool parse(const std::string& text, MeshData* mesh) { return parseXFile(text.data(), text.size(), mesh); }

struct SubsetSizes {
    std::vector<std::uint32_t> indexCounts;
};

// The counts come in subset order with empty subsets kept as 0, so one comparison checks the
// number of subsets, their order and their sizes.
std::vector<std::uint32_t> indexCounts(const MeshData& mesh)
{
    std::vector<std::uint32_t> counts;
    for (const MeshSubset& s : mesh.subsets) counts.push_back(s.indexCount);
    return counts;
}

TEST(ParseXFile, FansFacesAndGivesOneSubsetWithoutMaterials)
{
    MeshData mesh;
    ASSERT_TRUE(parse(header + quadMesh(), &mesh));
    // This has to be an ASSERT, which ends the test on failure, because vertices[2] is read
    // further down. The subset count below guards subsets[0] in the same way.
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // Each triangle of the fan starts at the face's first corner: 0,1,2,3 gives 0,1,2 and then
    // 0,2,3, which keeps the winding.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(mesh.subsets.size(), 1u);
    EXPECT_EQ(mesh.subsets[0].firstIndex, 0u);
    EXPECT_EQ(mesh.subsets[0].indexCount, 6u);
    // A mesh that lists no materials still counts as having one, to match its single subset.
    EXPECT_EQ(mesh.materialCount, 1u);
    // No normals in the file: the face's own, pointing at the viewer (-z)
    // for a face clockwise on screen.
    for (const MeshVertex& v : mesh.vertices) {
        // With edges (0,1,0) and (1,1,0) from corner 0, the cross product is (0,0,-1). Swapping
        // the order of the edges would give +1.
        EXPECT_FLOAT_EQ(v.nz, -1.0f);
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.u, 0.0f);
    }
    EXPECT_EQ(mesh.vertices[2].x, 1.0f);
    EXPECT_EQ(mesh.vertices[2].y, 1.0f);
}

TEST(ParseXFile, GroupsTrianglesBySubsetInMaterialOrder)
{
    // Just the first case includes Material objects. The others name them by reference or leave
    // them out, so the material count has to come from the list's first number.
    const std::string material = "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
    struct Case {
        const char* name;
        std::string list;
        // There is one entry for each material, with 0 for a material that no face uses, so a
        // subset's position is its material's number.
        std::vector<std::uint32_t> counts;
        std::vector<std::uint32_t> indices;
    };
    // The list holds the material count, the index count and then the indices. In the first case
    // face 0 has material 1 and face 1 has material 0, so the second face's triangle 0,2,3 comes
    // first. In the second case the single index 2 stands for both faces, which puts all six
    // indices in the last subset.
    const Case cases[] = {
        {"second face in material 0",
         "MeshMaterialList { 2; 2; 1, 0;; " + material + material + "}\n",
         {3, 3},
         {0, 2, 3, 0, 1, 2}},
        {"one index for every face",
         "MeshMaterialList { 3; 1; 2;; { Red } { Blue } { Green } }\n",
         {0, 0, 6},
         {0, 1, 2, 0, 2, 3}},
        {"a material no face uses", "MeshMaterialList { 3; 2; 0, 0;; }\n", {6, 0, 0}, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData mesh;
        ASSERT_TRUE(parse(header + twoTriangles(c.list), &mesh));
        EXPECT_EQ(mesh.materialCount, c.counts.size());
        EXPECT_EQ(indexCounts(mesh), c.counts);
        EXPECT_EQ(mesh.indices, c.indices);
        // The subsets must follow one another without gap or overlap, empty ones included. For
        // counts 6, 0, 0 the first indices are 0, 6, 6.
        std::uint32_t next = 0;
        for (const MeshSubset& s : mesh.subsets) {
            EXPECT_EQ(s.firstIndex, next);
            next += s.indexCount;
        }
    }
}

TEST(ParseXFile, SplitsVerticesWhereNormalsDiffer)
{
    // Corner 0 and 2 are shared by both faces but face 2 gives vertex 0 a
    // normal of its own: five vertices, and the texture coordinates follow
    // their position.
    const std::string children =
        "MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 3;0,0,0;, 3;1,0,0;; }\n"
        "MeshTextureCoords { 4; 0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;; }\n";
    MeshData mesh;
    ASSERT_TRUE(parse(header + twoTriangles(children), &mesh));
    // Face 1 uses normal 0 at its three corners, and face 2 uses normals 1, 0, 0 at positions 0,
    // 2, 3. The different pairs of position and normal are (0,0), (1,0), (2,0), (0,1) and (3,0),
    // hence five.
    ASSERT_EQ(mesh.vertices.size(), 5u);
    ASSERT_EQ(mesh.indices.size(), 6u);
    // indices[3] is the first corner of the second triangle, position 0 with normal 1. Going
    // through the index list leaves the parser free to store the split vertex anywhere.
    const MeshVertex& split = mesh.vertices[mesh.indices[3]];
    EXPECT_EQ(split.x, 0.0f);
    EXPECT_EQ(split.ny, 1.0f);
    EXPECT_EQ(split.v, 1.0f);
    const MeshVertex& shared = mesh.vertices[mesh.indices[4]];  // position 2 again
    // Both corners are position 2 with normal 0, so they must come out as one vertex and not as
    // two equal ones.
    EXPECT_EQ(mesh.indices[4], mesh.indices[2]);
    EXPECT_EQ(shared.nz, -1.0f);
    EXPECT_EQ(shared.u, 1.0f);
    EXPECT_EQ(shared.v, 0.0f);
}

TEST(ParseXFile, MergesFramesWithTheirTransforms)
{
    // The outer frame scales by 2 and moves by (10, 0, 0); the inner one
    // turns a quarter about y (x -> -z) and moves by (0, 1, 0). The matrix
    // of the outer frame comes after its child, which changes nothing.
    const std::string text = header +
                             "template Unused { <00000000-0000-0000-0000-000000000000> DWORD x; }\n"
                             "// a comment\n# another\n"
                             "Frame Outer {\n"
                             " Frame Inner {\n"
                             "  FrameTransformMatrix { 0,0,-1,0, 0,1,0,0, 1,0,0,0, 0,1,0,1;; }\n" +
                             quadMesh("MeshNormals { 1; 1;0;0;; 1; 4;0,0,0,0;; }\n") +
                             " }\n"
                             " FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 10,0,0,1;; }\n"
                             "}\n" +
                             "Mesh loose { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; "
                             "MeshMaterialList { 2; 1; 1;; } }\n";
    MeshData mesh;
    ASSERT_TRUE(parse(text, &mesh));
    // The quad gives four vertices and the loose triangle three. All meshes of a file end up in
    // one list, in file order.
    ASSERT_EQ(mesh.vertices.size(), 7u);
    // Quad corner (1, 1, 0): turned to (0, 1, -1), moved to (0, 2, -1),
    // scaled to (0, 4, -2), moved to (10, 4, -2).
    const MeshVertex& corner = mesh.vertices[2];
    // The inner matrix has to be applied before the outer one. The other way round, the corner
    // would go to (12, 2, 0) first and end at (0, 3, -12).
    EXPECT_FLOAT_EQ(corner.x, 10.0f);
    EXPECT_FLOAT_EQ(corner.y, 4.0f);
    EXPECT_FLOAT_EQ(corner.z, -2.0f);
    EXPECT_FLOAT_EQ(corner.nx, 0.0f);
    EXPECT_FLOAT_EQ(corner.nz, -1.0f);  // the normal turns and stays of unit length
    // The loose mesh outside any frame is not moved and adds its own two
    // materials after the quad's one.
    EXPECT_EQ(mesh.vertices[6].x, 1.0f);
    // The quad's default material holds six indices. The loose mesh's only face uses the second of
    // its two materials, so its first one is empty and the second holds three.
    EXPECT_EQ(indexCounts(mesh), (std::vector<std::uint32_t>{6, 0, 3}));
    // The first index after the quad's six is the loose mesh's corner 0, moved up by the four
    // vertices before it.
    EXPECT_EQ(mesh.indices[6], 4u);
}

TEST(ParseXFile, AcceptsTheFormsFilesComeIn)
{
    // The first variant has hardly any white space and another header. The second has CRLF line
    // ends, signs and an exponent. The third has no line break after the header, an object before
    // the mesh, an id inside it and a child that adds nothing to the result.
    const char* variants[] = {
        "xof 0302txt 0064\nMesh{3;0;0;0;,0;1;0;,1;0;0;;1;3;0,1,2;;}",
        "xof 0303txt 0032\r\nMesh m {\r\n 3; +1.5e0; -2; 0.25;, 0;1;0;, 1;0;0;;\r\n 1; 3; 0, 1, 2;;\r\n}\r\n",
        "xof 0303txt 0032 Header { 1; 0; 1; } Mesh { <01234567-89ab-cdef-0123-456789abcdef> 3; 0;0;0;, 0;1;0;,"
        " 1;0;0;; 1; 3;0,1,2;; VertexDuplicationIndices { 3; 3; 0, 1, 2; } }",
    };
    for (const char* text : variants) {
        SCOPED_TRACE(text);
        MeshData mesh;
        ASSERT_TRUE(parse(text, &mesh));
        EXPECT_EQ(mesh.indices.size(), 3u);
        EXPECT_EQ(mesh.materialCount, 1u);
    }
}

TEST(ParseXFile, RefusesMalformedFiles)
{
    // Three vertices with the list closed, so a case can get a single count, index or child wrong
    // while the rest stays valid.
    const std::string body = "0;0;0;, 0;1;0;, 1;0;0;;";
    struct Case {
        const char* name;
        std::string text;
    };
    // Some numbers sit close to a limit: 4294967295 still fits 32 bits while 99999999999 does not,
    // and 1e39 is above the largest float, about 3.4e38. In the frame that moves vertices out of
    // range each matrix value is finite, but x = 1 becomes 3e38 + 3e38. The last two cases put the
    // error after a complete mesh, so the parser has to read to the end before it reports success.
    const Case cases[] = {
        {"empty", ""},
        {"binary form", "xof 0303bin 0032" + quadMesh()},
        {"compressed form", "xof 0303tzip0032" + quadMesh()},
        {"not an X file", "hello world 0032" + quadMesh()},
        {"no mesh at all", header + "Frame { }"},
        {"vertex count above what follows", header + "Mesh { 4; " + body + " 1; 3;0,1,2;; }"},
        {"vertex count below what follows", header + "Mesh { 2; " + body + " 1; 3;0,1,2;; }"},
        {"huge vertex count", header + "Mesh { 4294967295; " + body + " 1; 3;0,1,2;; }"},
        {"vertex count past 32 bits", header + "Mesh { 99999999999; " + body + " 1; 3;0,1,2;; }"},
        {"negative count", header + "Mesh { -3; " + body + " 1; 3;0,1,2;; }"},
        {"no vertices", header + "Mesh { 0;; 0;; }"},
        {"no faces", header + "Mesh { 3; " + body + " 0;; }"},
        {"huge face count", header + "Mesh { 3; " + body + " 2000000000; 3;0,1,2;; }"},
        {"face index out of range", header + "Mesh { 3; " + body + " 1; 3;0,1,3;; }"},
        {"face of two corners", header + "Mesh { 3; " + body + " 1; 2;0,1;; }"},
        {"face of a million corners", header + "Mesh { 3; " + body + " 1; 1000000;0,1,2;; }"},
        {"not a number", header + "Mesh { 3; 0;0;zero;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
        {"NaN", header + "Mesh { 3; 0;0;nan;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
        {"infinity", header + "Mesh { 3; 0;0;inf;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
        {"beyond float range", header + "Mesh { 3; 0;0;1e39;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
        {"fractional count", header + "Mesh { 3.0; " + body + " 1; 3;0,1,2;; }"},
        {"unclosed mesh", header + "Mesh { 3; " + body + " 1; 3;0,1,2;;"},
        {"unclosed string", header + "Mesh { 3; " + body + " 1; 3;0,1,2;; \"abc }"},
        {"stray brace", header + "} Mesh { 3; " + body + " 1; 3;0,1,2;; }"},
        {"normal index out of range",
         header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 3;0,0,1;; } }"},
        {"face normals for fewer faces",
         header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 0;; } }"},
        {"face normal with other corners",
         header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 4;0,0,0,0;; } }"},
        {"NaN normal", header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshNormals { 1; 0;nan;0;; 1; 3;0,0,0;; } }"},
        {"texture coordinates not one a vertex",
         header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        {"material index out of range",
         header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; } }"},
        {"material indices neither one nor one a face",
         header + "Mesh { 3; " + body + " 2; 3;0,1,2;, 3;0,2,1;; MeshMaterialList { 2; 3; 0,1,0;; } }"},
        {"no materials in the list", header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshMaterialList { 0; 1; 0;; } }"},
        {"huge material count",
         header + "Mesh { 3; " + body + " 1; 3;0,1,2;; MeshMaterialList { 4000000000; 1; 0;; } }"},
        {"two normal lists", header + "Mesh { 3; " + body +
                                 " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 3;0,0,0;; } "
                                 "MeshNormals { 1; 0;1;0;; 1; 3;0,0,0;; } }"},
        {"frame matrix short", header + "Frame { FrameTransformMatrix { 1,0,0,0, 0,1,0,0;; } " + quadMesh() + "}"},
        {"frame matrix with NaN",
         header + "Frame { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, nan,0,0,1;; } " + quadMesh() + "}"},
        {"frame moving vertices out of float range",
         header + "Frame { FrameTransformMatrix { 3e38,0,0,0, 0,1,0,0, 0,0,1,0, 3e38,0,0,1;; } " + quadMesh() + "}"},
        {"valid mesh, then garbage", header + quadMesh() + " 12 34"},
        {"valid mesh, then an unclosed object", header + quadMesh() + "Material {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData mesh;
        // A count left over from earlier use: the 0 expected below can only come from the parser
        // clearing it on failure.
        mesh.materialCount = 9;
        EXPECT_FALSE(parse(c.text, &mesh));
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
        EXPECT_TRUE(mesh.subsets.empty());
        EXPECT_EQ(mesh.materialCount, 0u);
    }
    MeshData mesh;
    EXPECT_FALSE(parseXFile(nullptr, 100, &mesh));
}

TEST(ParseXFile, RefusesFramesNestedBeyondTheLimit)
{
    // The braces are balanced at any depth and the mesh inside is valid, so the depth alone
    // decides the result.
    auto nested = [](int depth) {
        std::string text = header;
        for (int i = 0; i < depth; ++i) text += "Frame {";
        text += quadMesh();
        for (int i = 0; i < depth; ++i) text += "}";
        return text;
    };
    MeshData mesh;
    // 64 is the deepest nesting accepted and 65 the first refused. At 100000 a parser that
    // recursed before checking the depth could run out of stack.
    EXPECT_TRUE(parse(nested(64), &mesh));
    EXPECT_FALSE(parse(nested(65), &mesh));
    EXPECT_FALSE(parse(nested(100000), &mesh));
}

TEST(ParseXFile, RefusesEveryTruncationOfAValidFile)
{
    // The text must end with the frame's closing brace and no newline after it. With a trailing
    // newline the longest truncation would still be a complete file.
    const std::string text = header + "Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n" +
                             quadMesh(
                                 "MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }\n"
                                 "MeshTextureCoords { 4; 0;0;, 0;1;, 1;1;, 1;0;; }\n"
                                 "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n") +
                             "}";
    MeshData mesh;
    // This success also fills `mesh`, so the first round of the loop, at length 0, shows that a
    // refusal clears an earlier result.
    ASSERT_TRUE(parse(text, &mesh));
    for (std::size_t length = 0; length < text.size(); ++length) {
        // The rest of the text still lies in memory behind `length`, so a parser reading past the
        // end it was given would find a valid file there.
        EXPECT_FALSE(parseXFile(text.data(), length, &mesh)) << length;
        EXPECT_TRUE(mesh.vertices.empty());
    }
}

TEST(LoadXFile, FailsOnMissingFileAndFolder)
{
    MeshData mesh;
    EXPECT_FALSE(loadXFile("no/such/file.x", &mesh));
    // On Linux a folder can be opened for reading and fails only when it is read, so this takes
    // another path than the missing file.
    EXPECT_FALSE(loadXFile(".", &mesh));
    EXPECT_FALSE(loadXFile(nullptr, &mesh));
}

}  // namespace
