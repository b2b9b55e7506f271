// Device creation, the objects made at start-up and their release, and the
// recovery of a lost device, against the recording backend.
#include <cstdio>
#include <fstream>

#include "render/scene.h"
#include "render_fixture.h"

namespace {

using Resources = RenderTest;

// Lists the presentation parameters in the field order of D3DPRESENT_PARAMETERS, thirteen numbers
// from the back buffer width to the presentation interval. Only the back buffer format and the
// windowed flag vary; the other eleven are fixed here. The same list serves for CreateDevice, for
// Reset and for the kept parameters.
std::vector<double> presentNumbers(double format, double windowed)
{
    return {800, 600, format, 1, 0, D3DSWAPEFFECT_COPY, NoWindow, windowed, 1, D3DFMT_D16, 0, 0, 0};
}

// Builds the seventeen numbers recorded for one CreateDevice call: adapter, device type, window
// and behaviour flags, then the thirteen from presentNumbers.
std::vector<double> createDeviceNumbers(double type, double behaviour, const std::vector<double>& present)
{
    std::vector<double> numbers{D3DADAPTER_DEFAULT, type, double(RenderTest::TestWindow), behaviour};
    numbers.insert(numbers.end(), present.begin(), present.end());
    return numbers;
}

// Runs initGraphics once per table row and checks the recording from its first call to its last.
// The index returned by expectCalls is carried into the next check, so an extra, missing or
// misplaced call shifts the rest and fails.
TEST_F(Resources, InitGraphicsTriesTheThreeDevicesInOrderWithTheScreenModesParameters)
{
    const double HAL = D3DDEVTYPE_HAL, REF = D3DDEVTYPE_REF;
    const double hardware = D3DCREATE_HARDWARE_VERTEXPROCESSING, software = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    struct Case {
        const char* name;
        bool fullScreen;
        D3DFORMAT desktop;
        // One failure switch for each attempt, in the order the attempts are made. With only the
        // first set, attempts is 2; with all three set it stays 3 and the result is 0.
        bool halHardwareFails, halSoftwareFails, referenceFails;
        int attempts;
        int result;
        double backBufferFormat;
    } cases[] = {
        {"windowed takes the desktop format", false, D3DFMT_X8R8G8B8, false, false, false, 1, 1, D3DFMT_X8R8G8B8},
        {"windowed on a 16-bit desktop", false, D3DFMT_R5G6B5, false, false, false, 1, 1, D3DFMT_R5G6B5},
        {"full screen is always R5G6B5", true, D3DFMT_X8R8G8B8, false, false, false, 1, 1, D3DFMT_R5G6B5},
        {"no hardware vertex processing", false, D3DFMT_X8R8G8B8, true, false, false, 2, 1, D3DFMT_X8R8G8B8},
        {"no hardware device", true, D3DFMT_X8R8G8B8, true, true, false, 3, 1, D3DFMT_R5G6B5},
        {"no device at all", false, D3DFMT_X8R8G8B8, true, true, true, 3, 0, D3DFMT_X8R8G8B8},
    };
    // Attempt i pairs types[i] with behaviours[i]. A row with two attempts therefore expects HAL
    // with hardware processing, which fails, and then HAL with software processing.
    const double types[3] = {HAL, HAL, REF}, behaviours[3] = {hardware, software, software};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs the recording in its first state: the indices below start at 0 and the
        // Direct3D object is expected to be number 1.
        resetGame();
        recordingControls.desktopFormat = c.desktop;
        recordingControls.halHardwareProcessingFails = c.halHardwareFails;
        recordingControls.halSoftwareProcessingFails = c.halSoftwareFails;
        recordingControls.referenceDeviceFails = c.referenceFails;

        EXPECT_EQ(initGraphics(TestWindow, c.fullScreen), c.result);

        std::vector<double> present = presentNumbers(c.backBufferFormat, c.fullScreen ? 0 : 1);
        // Target 0 goes with a call made on no object. The display mode is asked for in full
        // screen too, although the back buffer format does not follow it there.
        std::vector<ExpectedCall> expected{{"Direct3DCreate8", 0, {220}}, {"GetAdapterDisplayMode", 1, {0}}};
        for (int attempt = 0; attempt < c.attempts; ++attempt)
            expected.push_back({"CreateDevice", 1, createDeviceNumbers(types[attempt], behaviours[attempt], present)});
        std::size_t next = expectCalls(0, expected);

        if (c.result == 1) {
            int device = id(graphics.device);
            EXPECT_NE(device, 0);
            // No data folder: the four texture loads leave their slots empty.
            for (IDirect3DTexture8* texture : graphics.textures) EXPECT_EQ(texture, nullptr);
            // The light's numbers are its index followed by the fields of D3DLIGHT8, with the
            // direction (0.2, -0.5, 0.1) after the colours and the position. The float suffixes
            // matter: the comparison is exact, and 0.2f widened to double is not equal to 0.2.
            next = expectCalls(next, {
                                         {"SetMaterial", device, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                         {"SetLight", device, {0,     D3DLIGHT_DIRECTIONAL,
                                                               1,     1,
                                                               1,     0,
                                                               0,     0,
                                                               0,     0,
                                                               0,     0,
                                                               0,     0,
                                                               0,     0,
                                                               0,     0.2f,
                                                               -0.5f, 0.1f,
                                                               0,     0,
                                                               0,     0,
                                                               0,     0,
                                                               0}},
                                         {"LightEnable", device, {0, 1}},
                                         {"SetRenderState", device, {D3DRS_AMBIENT, 0x00707070}},
                                     });
            EXPECT_EQ(messageBoxes(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(graphics.device, nullptr);
            EXPECT_EQ(id(graphics.direct3d), 1);  // left for releaseGraphics
            // One message for the whole start-up, not one per failed attempt.
            EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ERROR|Direct3D initialize failed"});
        }
        // Nothing may follow the expected calls. After a failure this also shows that initGraphics
        // itself releases nothing.
        EXPECT_EQ(next, recordedCalls().size());

        // The parameters kept for Reset are the ones the device was made with.
        const D3DPRESENT_PARAMETERS& p = graphics.presentParameters;
        // Only the format and the windowed flag are read from the record here, because
        // presentNumbers fills in the rest itself. That is why further fields are compared
        // directly below.
        EXPECT_EQ(presentNumbers(p.BackBufferFormat, p.Windowed), present);
        EXPECT_EQ(p.BackBufferWidth, 800u);
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY);
        EXPECT_EQ(p.EnableAutoDepthStencil, 1);
        EXPECT_EQ(p.hDeviceWindow, NoWindow);
    }
}

// Without a Direct3D object initGraphics gives up before any device attempt, with a message of its
// own. releaseGraphics must then cope with a record of null pointers and record no Release.
TEST_F(Resources, NoDirect3DObjectShowsTheCreateMessageAndTriesNoDevice)
{
    recordingControls.direct3dCreateFails = true;
    EXPECT_EQ(initGraphics(TestWindow, 0), 0);
    EXPECT_EQ(graphics.direct3d, nullptr);
    EXPECT_EQ(callsNamed("CreateDevice").size(), 0u);
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"ERROR|Direct3D create failed"});
    releaseGraphics();
    EXPECT_EQ(callsNamed("Release").size(), 0u);
}

TEST_F(Resources, ReleaseGraphicsReleasesWhatExistsOnceInOrderAndEmptiesTheSlots)
{
    // A failed start-up keeps only the Direct3D object.
    recordingControls.halHardwareProcessingFails = recordingControls.halSoftwareProcessingFails =
        recordingControls.referenceDeviceFails = true;
    ASSERT_EQ(initGraphics(TestWindow, 0), 0);
    // Object numbers are read before the release, since the slot is null afterwards.
    int direct3d = id(graphics.direct3d);
    clearRecordedCalls();
    releaseGraphics();
    expectCalls(0, {{"Release", direct3d, {0}}});
    EXPECT_EQ(graphics.direct3d, nullptr);
    EXPECT_EQ(liveRecordedObjects(), 0);

    // A whole record, the disk's texture missing: textures in slot order,
    // then the device, then the Direct3D object; a second call does nothing.
    resetGame();
    ASSERT_EQ(initGraphics(TestWindow, 0), 1);
    ImageData image;
    image.width = image.height = 1;
    image.pixels = {0};
    // The images go straight to the device because the empty data folder left the slots null.
    // TextureDisk stays null, so the release has an empty slot to step over.
    for (int slot : {TextureField, TextureRacket, TextureGround})
        graphics.device->createTextureFromImage(image, &graphics.textures[slot]);
    std::vector<ExpectedCall> expected;
    for (int slot : {TextureField, TextureRacket, TextureGround})
        expected.push_back({"Release", id(graphics.textures[slot]), {0}});
    expected.push_back({"Release", id(graphics.device), {0}});
    expected.push_back({"Release", id(graphics.direct3d), {0}});
    clearRecordedCalls();
    releaseGraphics();
    releaseGraphics();
    // The five expected releases must be the whole recording, which holds only if the second
    // releaseGraphics added none.
    EXPECT_EQ(expectCalls(0, expected), recordedCalls().size());
    EXPECT_EQ(liveRecordedObjects(), 0);
    EXPECT_EQ(graphics.device, nullptr);
    for (IDirect3DTexture8* texture : graphics.textures) EXPECT_EQ(texture, nullptr);
}

// Writes the smallest bitmap the texture test needs, with a chosen width as its mark.
void writeBmp(const char* path, int width)
{
    // 24-bit, one row, bottom-up, row padded to four bytes.
    int rowBytes = (width * 3 + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. The padded row adds 8 bytes for
    // width 2 (6 rounded up), 12 for width 3 (9) and 16 for width 5 (15).
    int size = 54 + rowBytes;
    // Bytes not set below stay zero, among them the compression field, where zero means
    // uncompressed.
    unsigned char header[54] = {'B', 'M'};
    // BMP fields are little-endian, so the lowest byte goes first: a width of 5 becomes 05 00 00
    // 00 on any machine.
    auto put32 = [&](int at, int value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height is what marks the rows as stored bottom-up.
    put32(22, 1);
    header[26] = 1;
    header[28] = 24;
    put32(34, rowBytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), 54);
    std::vector<char> row(rowBytes, 0x40);
    out.write(row.data(), rowBytes);
}

TEST_F(Resources, EachTextureSlotGetsItsOwnFileAndAMissingOneStaysEmptyWithoutAMessage)
{
    std::filesystem::create_directory("data");
    // Widths tell the files apart; the disk's picture is missing.
    writeBmp("data/field.bmp", 2);
    writeBmp("data/racket.bmp", 3);
    writeBmp("data/ground.bmp", 5);
    // The files must exist before this call, because initGraphics loads the textures itself.
    ASSERT_EQ(initGraphics(TestWindow, 0), 1);

    std::vector<GraphicsCall> made = callsNamed("createTextureFromImage");
    ASSERT_EQ(made.size(), 3u);
    const struct {
        int slot;
        double width;
    } filled[] = {{TextureField, 2}, {TextureRacket, 3}, {TextureGround, 5}};
    for (std::size_t i = 0; i < 3; ++i) {
        // The recorded numbers start with the image's width and end with the new object's number.
        // The width ties the call to a file and the object number ties it to a slot.
        EXPECT_EQ(made[i].numbers[0], filled[i].width);
        EXPECT_EQ(id(graphics.textures[filled[i].slot]), made[i].numbers.back()) << filled[i].slot;
    }
    EXPECT_EQ(graphics.textures[TextureDisk], nullptr);
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{});
}

TEST_F(Resources, GameFontsAskForTheMediumFixedPitchGothicFace)
{
    ASSERT_EQ(initGraphics(TestWindow, 0), 1);
    clearRecordedCalls();
    EXPECT_EQ(createGameFont(FontSmall, 20), D3D_OK);
    EXPECT_EQ(createGameFont(FontLarge, 60), D3D_OK);

    // The name is spelled as bytes, so the source file's encoding cannot change it, and its length
    // of 13 is reused for the padding below.
    const std::string face("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 13);
    std::vector<GraphicsCall> made = callsNamed("createFont");
    ASSERT_EQ(made.size(), 2u);
    const int heights[2] = {20, 60};
    for (int slot = 0; slot < 2; ++slot) {
        const GraphicsCall& call = made[slot];
        // The last number is the new font object's and is compared separately below. Of the others
        // only the height differs between the slots.
        EXPECT_EQ(std::vector<double>(call.numbers.begin(), call.numbers.end() - 1),
                  (std::vector<double>{double(heights[slot]), 0, 0, 0, 500, 0, 0, 0, 128, 7, 0, 1, 1}));
        // The recorded name is the full 32-byte field, so the 19 bytes after the name must be zero
        // as well.
        EXPECT_EQ(call.text, face + std::string(32 - 13, '\0'));
        EXPECT_EQ(id(graphics.fonts[slot]), call.numbers.back());
    }

    // A font that cannot be made leaves its slot empty and reports it.
    releaseFont(FontSmall);
    EXPECT_EQ(graphics.fonts[FontSmall], nullptr);
    recordingControls.fontCreationFails = true;
    EXPECT_TRUE(failed(createGameFont(FontSmall, 20)));
    EXPECT_EQ(graphics.fonts[FontSmall], nullptr);
}

// A mesh with no material list; its slot is still expected to count one material.
const char oneTriangle[] =
    "xof 0303txt 0032\n"
    "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;0.0;1.0;;\n 1;\n 3;0,1,2;;\n}\n";

// Three triangles over four vertices, each with its own material, so the expected count is 3.
const char threeMaterials[] =
    "xof 0303txt 0032\n"
    "Mesh {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;0.0;1.0;,\n 1.0;0.0;1.0;;\n"
    " 3;\n 3;0,1,2;,\n 3;1,3,2;,\n 3;0,2,3;;\n"
    " MeshMaterialList {\n  3;\n  3;\n  0,\n  1,\n  2;;\n"
    "  Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
    "  Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
    "  Material { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
    " }\n}\n";

TEST_F(Resources, LoadMeshFillsItsSlotAndCountOrLeavesBothEmpty)
{
    ASSERT_EQ(initGraphics(TestWindow, 0), 1);
    std::filesystem::create_directory("data");
    std::ofstream("data/field.x") << threeMaterials;
    std::ofstream("data/disk.x") << oneTriangle;

    EXPECT_EQ(loadMesh("./data/field.x", MeshField), D3D_OK);
    EXPECT_TRUE(failed(loadMesh("./data/racket.x", MeshRacket)));
    EXPECT_EQ(loadMesh("./data/disk.x", MeshDisk), D3D_OK);

    std::vector<GraphicsCall> made = callsNamed("createMesh");
    // The missing racket file must fail before createMesh is reached, so two calls are recorded
    // for three loads.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(id(graphics.meshes[MeshField]), made[0].numbers.back());
    EXPECT_EQ(id(graphics.meshes[MeshDisk]), made[1].numbers.back());
    EXPECT_EQ(graphics.meshes[MeshRacket], nullptr);
    const std::uint32_t counts[3] = {3, 0, 1};
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(graphics.materialCounts[slot], counts[slot]) << slot;
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{});

    // Released in slot order, the empty one skipped; the counts stay.
    int field = id(graphics.meshes[MeshField]), disk = id(graphics.meshes[MeshDisk]);
    clearRecordedCalls();
    releaseMeshes();
    expectCalls(0, {{"Release", field, {0}}, {"Release", disk, {0}}});
    EXPECT_EQ(graphics.meshes[MeshField], nullptr);
    // A count above zero therefore does not prove that the slot holds a mesh; the pointer has to
    // be tested.
    EXPECT_EQ(graphics.materialCounts[MeshField], 3u);
}

TEST_F(Resources, OnlyALostDeviceIsResetAndAFailedResetIsReportedEveryFrame)
{
    struct Case {
        // What the backend answers to Present and to Reset. Rows that expect no reset still script
        // a failing one.
        HRESULT present, reset;
        bool resets;
        bool reports;
    } cases[] = {
        {D3D_OK, E_FAIL, false, false},
        {D3DERR_DEVICENOTRESET, E_FAIL, false, false},
        {E_FAIL, E_FAIL, false, false},
        {D3DERR_DEVICELOST, D3D_OK, true, false},
        {D3DERR_DEVICELOST, D3DERR_DEVICELOST, true, true},
    };
    const std::uint32_t counts[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.present << " " << c.reset);
        resetGame();
        // Also forgets the calls of the start-up, so the material and light set there do not count
        // in the checks at the end.
        startGraphics(false, counts);
        recordingControls.presentResult = c.present;
        recordingControls.resetResult = c.reset;
        renderFrame(0);
        // The second frame shows that a failed Reset is tried again, and that a successful one is
        // repeated while Present still reports the loss.
        renderFrame(0);

        std::vector<GraphicsCall> resets = callsNamed("Reset");
        ASSERT_EQ(resets.size(), c.resets ? 2u : 0u);
        for (const GraphicsCall& reset : resets) {
            // Reset must get the full set of parameters the windowed device was made with, on the
            // same device object.
            EXPECT_EQ(reset.numbers, presentNumbers(D3DFMT_X8R8G8B8, 1));
            EXPECT_EQ(reset.target, id(graphics.device));
        }
        // Reset comes right after Present and ends the frame.
        if (c.resets) {
            const std::vector<GraphicsCall>& calls = recordedCalls();
            EXPECT_EQ(calls.back().name, "Reset");
            EXPECT_EQ(calls[calls.size() - 2].name, "Present");
        }
        std::vector<std::string> expectedBoxes;
        if (c.reports) expectedBoxes = {"ERROR|Reset failed", "ERROR|Reset failed"};
        EXPECT_EQ(messageBoxes(), expectedBoxes);
        // Nothing is made anew and material and light are not set again.
        EXPECT_EQ(callsNamed("SetMaterial").size(), 0u);
        EXPECT_EQ(callsNamed("SetLight").size(), 0u);
    }
}

}  // namespace
