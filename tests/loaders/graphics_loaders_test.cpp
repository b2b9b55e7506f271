// The three utility loaders against the recording backend: what reaches the
// device's object makers, and what the caller's slot holds afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/graphics_layer.h"
#include "render/recording/graphics_recording.h"
#include "tests/loaders/bmp_builder.h"

namespace {

// Runs the texture, mesh and font loaders against a device whose object creation is recorded, then
// checks the result code, the caller's output slot and the recorded calls. Each test gets a fresh
// temporary folder and device; files are written into the folder and loaded back by path. The
// recording is shared global state, so it is reset around each test and cleared once the device
// exists.
class GraphicsLoaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecording();
        // mkdtemp replaces the six X characters in this string with a unique suffix, so the buffer
        // must be writable and is only usable as the folder's path after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantar-loaders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        D3DPRESENT_PARAMETERS parameters{};
        ASSERT_EQ(
            direct3d->CreateDevice(0, D3DDEVTYPE_HAL, 1, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
        // Drops whatever the set-up itself recorded, so the tests can expect exact call counts
        // that start from zero.
        clearRecordedCalls();
    }
    void TearDown() override
    {
        resetRecording();
        // The overload taking an error code reports failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so it is flushed
    // and closed at the end of its statement and the file is complete before a loader opens the
    // path.
    std::string write(const char* name, const std::string& bytes)
    {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int callsNamed(const char* name)
    {
        int count = 0;
        for (const GraphicsCall& call : recordedCalls()) count += call.name == name;
        return count;
    }
    // The slot starts as a non-null address that is never dereferenced. A null result therefore
    // proves that the loader wrote to the slot, which a slot starting at null could not show.
    IDirect3DTexture8* loadTexture(const std::string& path, HRESULT* result)
    {
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(&folder);  // not left as it was
        *result = D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                               D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture);
        return texture;
    }
    // Pre-fills the slot like loadTexture. The count pointer is passed straight through, so
    // callers choose its starting value and can see whether it was overwritten.
    ID3DXMesh* loadMesh(const std::string& path, HRESULT* result, std::uint32_t* count)
    {
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(&folder);
        *result = D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, count, &mesh);
        return mesh;
    }

    std::filesystem::path folder;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

// Two 24-bit pixels take 6 bytes, padded to 8, and three rows make the 24 pixel bytes. Width and
// height differ so that swapping them would be noticed.
const std::string goodBmp = [] {
    std::vector<std::uint8_t> bytes = makeBmp({2, 3, 24, 0, {}, {}, 0, std::vector<std::uint8_t>(24, 0x40)});
    return std::string(bytes.begin(), bytes.end());
}();
// A square of four vertices and two triangles. The list declares three materials but its faces use
// only 0 and 2, so a loader that counted the used ones would report 2 instead of 3.
const std::string goodX =
    "xof 0303txt 0032\nMesh { 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
    " MeshMaterialList { 3; 2; 0, 2;; } }\n";

TEST_F(GraphicsLoaders, TextureDecodesTheFileAndHandsItToTheDevice)
{
    HRESULT result;
    IDirect3DTexture8* texture = loadTexture(write("good.bmp", goodBmp), &result);
    EXPECT_EQ(result, D3D_OK);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(recordedCalls().size(), 1u);
    const GraphicsCall& call = recordedCalls()[0];
    EXPECT_EQ(call.name, "createTextureFromImage");
    // The last number ties the recorded call to the very object returned in the slot.
    EXPECT_EQ(call.numbers, (std::vector<double>{2, 3, double(recordedObjectId(texture))}));
}

TEST_F(GraphicsLoaders, MeshReportsItsMaterialCount)
{
    HRESULT result;
    std::uint32_t count = 0;
    ID3DXMesh* mesh = loadMesh(write("good.x", goodX), &result, &count);
    EXPECT_EQ(result, D3D_OK);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(recordedCalls().size(), 1u);
    // Four vertices, two triangles as six indices, three materials, then the id of the returned
    // mesh.
    EXPECT_EQ(recordedCalls()[0].numbers, (std::vector<double>{4, 6, 3, double(recordedObjectId(mesh))}));
}

TEST_F(GraphicsLoaders, BadFilesLeaveTheSlotEmptyAndCallNoMaker)
{
    // The word "missing" is a marker: no file is written and a path that does not exist is used.
    // The 40 bytes of bitmap end inside its 54-byte header, and dropping three characters from the
    // mesh text removes the brace that closes Mesh. Every entry goes through both loaders.
    const std::string cases[] = {"missing", "", "garbage garbage garbage garbage garbage", goodBmp.substr(0, 40),
                                 goodX.substr(0, goodX.size() - 3)};
    int index = 0;
    for (const std::string& content : cases) {
        SCOPED_TRACE(index);
        std::string name = "file" + std::to_string(index++);
        std::string path = content == "missing" ? (folder / "none").string() : write(name.c_str(), content);
        HRESULT result;
        EXPECT_EQ(loadTexture(path, &result), nullptr);
        EXPECT_TRUE(failed(result));
        // Starts at a value no loader would report here, so the zero below shows that failure
        // overwrites the count.
        std::uint32_t count = 7;
        EXPECT_EQ(loadMesh(path, &result, &count), nullptr);
        EXPECT_TRUE(failed(result));
        EXPECT_EQ(count, 0u);
    }
    HRESULT result;
    EXPECT_EQ(loadTexture(folder.string(), &result), nullptr);  // a folder, not a file
    // Covers the whole test, the loop included: bad content has to be turned down before the
    // device is asked to create anything.
    EXPECT_EQ(recordedCalls().size(), 0u);
}

TEST_F(GraphicsLoaders, FailingMakersLeaveTheSlotEmpty)
{
    // The files used below are good, so the failure arises in the device's object creation and not
    // in parsing. The test leaves these switches on; resetRecording is what runs before the next
    // test.
    recordingControls.textureCreationFails = true;
    recordingControls.meshCreationFails = true;
    recordingControls.fontCreationFails = true;
    HRESULT result;
    EXPECT_EQ(loadTexture(write("good.bmp", goodBmp), &result), nullptr);
    EXPECT_TRUE(failed(result));
    std::uint32_t count = 7;
    EXPECT_EQ(loadMesh(write("good.x", goodX), &result, &count), nullptr);
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(count, 0u);
    LOGFONT description{};
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(&folder);
    EXPECT_TRUE(failed(D3DXCreateFontIndirect(device, &description, &font)));
    EXPECT_EQ(font, nullptr);
    // Failed attempts are recorded as well, so one call of each kind shows that all three loaders
    // got as far as the device.
    EXPECT_EQ(callsNamed("createTextureFromImage") + callsNamed("createMesh") + callsNamed("createFont"), 3);
}

TEST_F(GraphicsLoaders, FontForwardsTheDescription)
{
    LOGFONT description{};
    description.lfHeight = 60;
    description.lfWeight = 500;
    // Five bytes take in the terminating zero.
    std::memcpy(description.lfFaceName, "Mono", 5);
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontIndirect(device, &description, &font), D3D_OK);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(recordedCalls().size(), 1u);
    EXPECT_EQ(recordedCalls()[0].numbers[0], 60);
    // The numbers follow the field order of LOGFONT, where height is first and weight is fifth.
    EXPECT_EQ(recordedCalls()[0].numbers[4], 500);
    // The length is given explicitly because a string built from the literal alone would stop at
    // the zero and lose the terminator from the comparison.
    EXPECT_EQ(recordedCalls()[0].text.substr(0, 5), std::string("Mono\0", 5));
}

// Each refused call lacks one required argument while the rest is usable, with real files behind
// the paths, so the result can be put down to that argument alone.
TEST_F(GraphicsLoaders, NullArgumentsAreRefused)
{
    IDirect3DTexture8* texture = nullptr;
    ID3DXMesh* mesh = nullptr;
    ID3DXFont* font = nullptr;
    std::uint32_t count = 0;
    std::string bmp = write("good.bmp", goodBmp), x = write("good.x", goodX);
    LOGFONT description{};
    EXPECT_EQ(D3DXCreateTextureFromFileExA(nullptr, bmp.c_str(), 0, 0, 0, 0, D3DFMT_A8R8G8B8, 1, 3, 3, 0, nullptr,
                                           nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(device, bmp.c_str(), 0, 0, 0, 0, D3DFMT_A8R8G8B8, 1, 3, 3, 0, nullptr,
                                           nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadMeshFromX(x.c_str(), 0, nullptr, nullptr, nullptr, &count, &mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadMeshFromX(x.c_str(), 0, device, nullptr, nullptr, &count, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateFontIndirect(device, nullptr, &font), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateFontIndirect(nullptr, &description, &font), D3DERR_INVALIDCALL);
    // The slots began as null, so these checks show that no refused call stored an object in them.
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(recordedCalls().size(), 0u);
    // Without a count the mesh still loads.
    EXPECT_EQ(D3DXLoadMeshFromX(x.c_str(), 0, device, nullptr, nullptr, nullptr, &mesh), D3D_OK);
    EXPECT_NE(mesh, nullptr);
}

}  // namespace
