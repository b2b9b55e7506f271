// One frame's call sequence: clear, states, projection, camera, the seven
// models and the ground quad, overlay, present.
#include <cmath>

#include "render/scene.h"
#include "render/match_view.h"
#include "render_fixture.h"

namespace {

using Scene = RenderTest;

std::vector<double> matrixNumbers(double state, const D3DXMATRIX& m)
{
    std::vector<double> numbers{state};
    for (const auto& row : m.m)
        for (float cell : row) numbers.push_back(cell);
    return numbers;
}

// The world matrix in the documented order, S x RZ x RX x RY x T.
D3DXMATRIX worldOf(float x, float z, float rotX, float rotY, float scale)
{
    D3DXMATRIX s, rz, rx, ry, t, w;
    D3DXMatrixScaling(&s, scale, scale, scale);
    D3DXMatrixRotationZ(&rz, 0.0f);
    D3DXMatrixRotationX(&rx, rotX);
    D3DXMatrixRotationY(&ry, rotY);
    D3DXMatrixTranslation(&t, x, 0.0f, z);
    D3DXMatrixMultiply(&w, &s, &rz);
    D3DXMatrixMultiply(&w, &w, &rx);
    D3DXMatrixMultiply(&w, &w, &ry);
    D3DXMatrixMultiply(&w, &w, &t);
    return w;
}

TEST_F(Scene, AFrameOfANewMatchSetsTheStatesCameraModelsAndGroundInOrder)
{
    const std::uint32_t counts[3] = {1, 2, 3};  // field, racket, disk
    startGraphics(true, counts);
    gameState.phase = Play;
    gameState.cameraPitch = 0.52359867f;
    gameState.cameraDistance = 4.6f;
    gameState.disk = {0.5f, -1.0f, 0.01f, 0.02f};
    gameState.rackets[0] = {0.3f, 1.5f, 0, 0};
    gameState.rackets[1] = {-0.2f, -1.8f, 0, 0};
    renderFrame(0);

    const int device = id(graphics.device);
    std::size_t at = expectCalls(0, {
                                        {"Clear", device, {0, 0, 3, 0xff000000, 1.0, 0}},
                                        {"BeginScene", device, {}},
                                        {"SetRenderState", device, {D3DRS_ZENABLE, 1}},
                                        {"SetRenderState", device, {D3DRS_CULLMODE, D3DCULL_CCW}},
                                        {"SetTextureStageState", device, {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR}},
                                        {"SetTextureStageState", device, {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR}},
                                        {"SetTextureStageState", device, {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR}},
                                        {"SetTextureStageState", device, {0, D3DTSS_COLOROP, D3DTOP_MODULATE}},
                                        {"SetTextureStageState", device, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}},
                                        {"SetTextureStageState", device, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}},
                                        {"SetTextureStageState", device, {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}},
                                        {"SetTextureStageState", device, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}},
                                        {"SetTextureStageState", device, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}},
                                        {"SetRenderState", device, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}},
                                        {"SetRenderState", device, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}},
                                        {"SetRenderState", device, {D3DRS_ALPHABLENDENABLE, 1}},
                                    });

    // The projection's cells, against the figures worked out by hand.
    const std::vector<GraphicsCall>& calls = recordedCalls();
    ASSERT_LT(at + 2, calls.size());
    ASSERT_EQ(calls[at].name, "SetTransform");
    const std::vector<double>& projection = calls[at].numbers;
    ASSERT_EQ(projection.size(), 17u);
    EXPECT_EQ(projection[0], D3DTS_PROJECTION);
    const double cells[16] = {1.2990384, 0, 0, 0, 0, 1.7320513, 0, 0, 0, 0, 1.001001, 1, 0, 0, -0.1001001, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection[1 + i], cells[i], 2e-7) << "cell " << i;
    ++at;
    at = expectCalls(at, {{"SetVertexShader", device, {0x142}}});

    // The camera of a new match, about (0, 2.3, 3.98), looking at the centre.
    D3DXVECTOR3 eye{0.0f, sinf(0.52359867f) * 4.6f, cosf(0.52359867f) * 4.6f}, centre{0, 0, 0}, up{0, 1, 0};
    EXPECT_NEAR(eye.y, 2.3, 0.001);
    EXPECT_NEAR(eye.z, 3.9837, 0.001);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
    at = expectCalls(at, {{"SetTransform", device, matrixNumbers(D3DTS_VIEW, view)}});

    // The seven models: world matrix, texture, then one DrawSubset per material.
    const struct {
        float x, z, rotX, rotY, scale;
        int texture, mesh;
    } models[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, TextureField, MeshField},
        {0.5f, -1.0f, 0.0f, 0.0f, 0.15f, TextureDisk, MeshDisk},
        {0.5f, -1.0f, 3.141592f, 0.0f, 0.15f, TextureDisk, MeshDisk},
        {0.3f, 1.5f, 0.0f, 0.34906578f, 0.15f, TextureRacket, MeshRacket},
        {0.3f, 1.5f, 3.141592f, 0.34906578f, 0.15f, TextureRacket, MeshRacket},
        {-0.2f, -1.8f, 0.0f, 0.34906578f, 0.15f, TextureRacket, MeshRacket},
        {-0.2f, -1.8f, 3.141592f, 0.34906578f, 0.15f, TextureRacket, MeshRacket},
    };
    for (const auto& model : models) {
        SCOPED_TRACE(testing::Message() << "model at " << model.x << ", " << model.z << " turned " << model.rotX);
        std::vector<ExpectedCall> expected{
            {"SetTransform", device,
             matrixNumbers(D3DTS_WORLD, worldOf(model.x, model.z, model.rotX, model.rotY, model.scale))},
            {"SetTexture", device, {0, double(id(graphics.textures[model.texture]))}},
        };
        for (std::uint32_t subset = 0; subset < counts[model.mesh]; ++subset)
            expected.push_back({"DrawSubset", id(graphics.meshes[model.mesh]), {double(subset)}});
        std::size_t start = at;
        at = expectCalls(at, expected);

        // Where the corner (1, 1, 1) of the model lands, worked out by hand:
        // scaled, turned about x (a half turn sends y and z to -y and -z),
        // then about y, then moved.
        if (start < calls.size() && calls[start].numbers.size() == 17) {
            const std::vector<double>& w = calls[start].numbers;
            double s = model.scale, flip = model.rotX == 0.0f ? 1.0 : -1.0;
            double px = s, py = s * flip, pz = s * flip;
            double c = std::cos(double(model.rotY)), sn = std::sin(double(model.rotY));
            double wantX = px * c + pz * sn + model.x, wantY = py, wantZ = -px * sn + pz * c + model.z;
            double gotX = w[1] + w[5] + w[9] + w[13], gotY = w[2] + w[6] + w[10] + w[14],
                   gotZ = w[3] + w[7] + w[11] + w[15];
            EXPECT_NEAR(gotX, wantX, 1e-5);
            EXPECT_NEAR(gotY, wantY, 1e-5);
            EXPECT_NEAR(gotZ, wantZ, 1e-5);
        }
    }

    // The ground quad, unlit, over the half-turned copies.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const double colour = 0xc8f0f0f0;
    at = expectCalls(at, {
                             {"SetTransform", device, matrixNumbers(D3DTS_WORLD, identity)},
                             {"SetTexture", device, {0, double(id(graphics.textures[TextureGround]))}},
                             {"SetVertexShader", device, {0x142}},
                             {"SetRenderState", device, {D3DRS_LIGHTING, 0}},
                             {"DrawPrimitiveUP",
                              device,
                              {D3DPT_TRIANGLEFAN,
                               2,
                               24,
                               1.7f,
                               0,
                               -2.7f,
                               colour,
                               0,
                               1,
                               -1.7f,
                               0,
                               -2.7f,
                               colour,
                               1,
                               1,
                               -1.7f,
                               0,
                               2.7f,
                               colour,
                               1,
                               0,
                               1.7f,
                               0,
                               2.7f,
                               colour,
                               0,
                               0}},
                             {"SetRenderState", device, {D3DRS_LIGHTING, 1}},
                             {"SetVertexShader", device, {0x144}},  // the overlay begins
                         });

    // The overlay's rows, then the end of the scene and the present.
    while (at < calls.size() && calls[at].name == "DrawTextA") ++at;
    at = expectCalls(at, {
                             {"EndScene", device, {}},
                             {"Present", device, {0, 1, 0, 0, 800, 600, double(TestWindow), 0}},
                         });
    EXPECT_EQ(at, calls.size());
}

TEST_F(Scene, TheHalfTurnAboutXComesBeforeTheRacketsTurnAboutY)
{
    // Taken the other way round, S x RZ x RY x RX x T, the half-turned racket
    // would lie mirrored across the racket's own z axis.
    const std::uint32_t counts[3] = {1, 1, 1};
    startGraphics(true, counts);
    drawRacket(PlayerRacket);
    std::vector<GraphicsCall> worlds = callsNamed("SetTransform");
    ASSERT_EQ(worlds.size(), 2u);

    D3DXMATRIX s, rx, ry, t, swapped;
    D3DXMatrixScaling(&s, 0.15f, 0.15f, 0.15f);
    D3DXMatrixRotationX(&rx, 3.141592f);
    D3DXMatrixRotationY(&ry, 0.34906578f);
    D3DXMatrixTranslation(&t, 0.0f, 0.0f, 0.0f);
    D3DXMatrixMultiply(&swapped, &s, &ry);
    D3DXMatrixMultiply(&swapped, &swapped, &rx);
    D3DXMatrixMultiply(&swapped, &swapped, &t);
    EXPECT_EQ(worlds[1].numbers, matrixNumbers(D3DTS_WORLD, worldOf(0, 0, 3.141592f, 0.34906578f, 0.15f)));
    EXPECT_NE(worlds[1].numbers, matrixNumbers(D3DTS_WORLD, swapped));
    // The x axis of the model turns to z = -0.15 sin 20 degrees either way
    // up: the half turn about x leaves it alone.
    EXPECT_NEAR(worlds[1].numbers[3], -0.15 * std::sin(0.34906578), 1e-6);
    EXPECT_NEAR(worlds[0].numbers[3], worlds[1].numbers[3], 1e-6);
}

TEST_F(Scene, EmptySlotsDrawModelsUntexturedAndEmptyMeshesNotAtAll)
{
    // No data folder: no texture, and the meshes' counts stay 0.
    ASSERT_EQ(initGraphics(TestWindow, 0), 1);
    clearRecordedCalls();
    gameState.cameraDistance = 4.6f;
    renderFrame(0);
    EXPECT_EQ(callsNamed("DrawSubset").size(), 0u);
    std::vector<GraphicsCall> textures = callsNamed("SetTexture");
    ASSERT_EQ(textures.size(), 8u);  // seven models and the ground
    for (const GraphicsCall& call : textures) EXPECT_EQ(call.numbers, (std::vector<double>{0, 0}));
    EXPECT_EQ(callsNamed("Present").size(), 1u);
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{});

    // With a mesh but a count of 0 nothing is drawn either.
    MeshData mesh;
    ASSERT_EQ(graphics.device->createMesh(mesh, &graphics.meshes[MeshDisk]), D3D_OK);
    clearRecordedCalls();
    drawScene();
    EXPECT_EQ(callsNamed("DrawSubset").size(), 0u);
}

// In a networked match the guest looks from the far end with a camera of
// its own: its racket is the near one on its screen, and a racket moving to
// +x goes to the right of its screen (on the host's to the left).
TEST_F(Scene, TheGuestLooksFromTheFarEndWithItsOwnCamera)
{
    const std::uint32_t counts[3] = {1, 1, 1};
    struct Case {
        int ownRacket;
        float nearZ;   // the own racket's end
        float rightX;  // the table's x that is to the right on screen
    } cases[] = {{0, 1.8f, -1.0f}, {1, -1.8f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownRacket);
        resetGame();
        startGraphics(true, counts);
        gameState.phase = Play;
        gameState.cameraPitch = 0.52359867f;
        gameState.cameraDistance = 4.6f;
        matchView = MatchView{true, c.ownRacket, 0.7f, 4.0f, nullptr, nullptr};
        renderFrame(0);
        std::vector<double> view;
        for (const GraphicsCall& call : callsNamed("SetTransform"))
            if (call.numbers[0] == static_cast<double>(D3DTS_VIEW)) view = call.numbers;
        ASSERT_EQ(view.size(), 17u);
        // Row vectors: a point's view depth is x m13 + y m23 + z m33 + m43.
        auto depth = [&](double x, double z) { return x * view[3] + z * view[11] + view[15]; };
        auto across = [&](double x, double z) { return x * view[1] + z * view[9] + view[13]; };
        EXPECT_LT(depth(0, c.nearZ), depth(0, -c.nearZ));
        EXPECT_GT(across(c.rightX, 0), 0.0);
        // The distance from the eye to the centre is the camera's own.
        const double distance = c.ownRacket == 1 ? 4.0 : 4.6;
        EXPECT_NEAR(depth(0, 0), distance, 1e-5);
    }
    matchView = MatchView{};
}

TEST_F(Scene, NoFrameIsDrawnWithoutADevice)
{
    renderFrame(0);
    EXPECT_EQ(recordedCalls().size(), 0u);
}

}  // namespace
