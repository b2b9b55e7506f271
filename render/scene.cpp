// One frame: fixed-function states, projection and camera, the table, disk
// and rackets each with a half-turned copy under the translucent ground
// quad, then the overlay.
#include "render/scene.h"

#include <cmath>

#include "game/game_state.h"
#include "render/graphics_resources.h"
#include "render/match_view.h"
#include "render/overlay.h"

namespace {

constexpr std::uint32_t SceneVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
constexpr float HalfTurn = 3.141592f;
constexpr float RacketTurn = 0.34906578f;  // 20 degrees
constexpr float ModelScale = 0.15f;

// The ground: alpha 200 over the mirrored copies, otherwise near white.
constexpr D3DCOLOR GroundColour = 0xc8f0f0f0;

// Set anew for each frame, so states that a device Reset puts back to their defaults do not stay
// lost.
void setFrameStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The new pixel is weighted by its alpha and the old one by the rest. With an opaque texture,
    // the ground's alpha of 200 covers about 78% and lets 22% of the copies show.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
}

}  // namespace

void renderFrame(std::int32_t framesPerSecond)
{
    IDirect3DDevice8* device = graphics.device;
    if (!device) return;  // nothing to draw on before start-up made a device

    // Depth starts at 1, the far limit, so that whatever is drawn first passes the depth test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->BeginScene();
    setFrameStates(device);

    D3DXMATRIX projection;
    // An angle of view of 60 degrees from top to bottom, and 4:3 as in 800 by 600. Nearer than 0.1
    // or farther than 100 is cut off.
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471973f, 1.3333334f, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetVertexShader(SceneVertexFormat);

    // The view must be set before the models are drawn, and the overlay comes last to lie over
    // them.
    setCameraView();
    drawScene();
    drawOverlay(framesPerSecond);

    device->EndScene();
    const RECT destination{0, 0, 800, 600};
    HRESULT presented = device->Present(nullptr, &destination, graphics.window, nullptr);
    // Present is where a lost device shows itself, so its result decides here what happens before
    // the next frame.
    resetLostDevice(presented);
}

void setCameraView()
{
    // Pitch is the angle above the table. At 30 degrees and distance 4 the eye is at height 2 and
    // z 3.46, behind the end with positive z.
    D3DXVECTOR3 eye{0.0f, sinf(gameState.cameraPitch) * gameState.cameraDistance,
                    cosf(gameState.cameraPitch) * gameState.cameraDistance};
    // The guest of a networked match looks from the far end, with its own camera.
    if (matchView.ownRacket == 1 && gameState.phase != Title)
        eye = D3DXVECTOR3{0.0f, sinf(matchView.cameraPitch) * matchView.cameraDistance,
                          -(cosf(matchView.cameraPitch) * matchView.cameraDistance)};
    D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
    // The pitch must stay off 90 degrees: looking straight down would run parallel to this vector
    // and leave the view undefined.
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    graphics.device->SetTransform(D3DTS_VIEW, &view);
}

void drawModel(float x, float y, float z, float rotX, float rotY, float rotZ, float scale, int textureSlot,
               int meshSlot)
{
    D3DXMATRIX move, turnX, turnY, turnZ, size, world;
    D3DXMatrixTranslation(&move, x, y, z);
    D3DXMatrixRotationX(&turnX, rotX);
    D3DXMatrixRotationY(&turnY, rotY);
    D3DXMatrixRotationZ(&turnZ, rotZ);
    D3DXMatrixScaling(&size, scale, scale, scale);

    // Scaled, then turned about z, x and y, then moved.
    D3DXMatrixMultiply(&world, &size, &turnZ);
    D3DXMatrixMultiply(&world, &world, &turnX);
    D3DXMatrixMultiply(&world, &world, &turnY);
    D3DXMatrixMultiply(&world, &world, &move);

    IDirect3DDevice8* device = graphics.device;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTexture(0, graphics.textures[textureSlot]);
    ID3DXMesh* mesh = graphics.meshes[meshSlot];
    // A missing mesh is skipped, though the world matrix and texture are already set by then.
    if (!mesh) return;
    // A mesh has one subset per material, so a count of 0 draws nothing.
    for (std::uint32_t subset = 0; subset < graphics.materialCounts[meshSlot]; ++subset) mesh->DrawSubset(subset);
}

void drawRacket(int index)
{
    const Racket& racket = gameState.rackets[index];
    drawModel(racket.x, 0.0f, racket.z, 0.0f, RacketTurn, 0.0f, ModelScale, TextureRacket, MeshRacket);
    // The half turn about x sends y to -y, which puts the copy under the table. It is applied
    // before the turn about y, so both rackets keep the same 20 degrees.
    drawModel(racket.x, 0.0f, racket.z, HalfTurn, RacketTurn, 0.0f, ModelScale, TextureRacket, MeshRacket);
}

void makeSceneVertex(SceneVertex* vertex, float x, float y, float z, std::uint32_t colour, float u, float v)
{
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    vertex->colour = colour;
    vertex->u = u;
    vertex->v = v;
}

// The ground must come last. It blends with what is already drawn, and drawn earlier its depth
// would hide the copies below it.
void drawScene()
{
    const Disk& disk = gameState.disk;
    drawModel(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, TextureField, MeshField);
    drawModel(disk.x, 0.0f, disk.z, 0.0f, 0.0f, 0.0f, ModelScale, TextureDisk, MeshDisk);
    drawModel(disk.x, 0.0f, disk.z, HalfTurn, 0.0f, 0.0f, ModelScale, TextureDisk, MeshDisk);
    drawRacket(PlayerRacket);
    drawRacket(ComputerRacket);

    IDirect3DDevice8* device = graphics.device;
    D3DXMATRIX identity;
    // A move by zero is the identity. Without it the ground would take the place and turn of the
    // last racket.
    D3DXMatrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    device->SetTransform(D3DTS_WORLD, &identity);

    SceneVertex ground[4];
    // Clockwise seen from above, so culling keeps the quad for both cameras; from below it would
    // vanish.
    makeSceneVertex(&ground[0], 1.7f, 0.0f, -2.7f, GroundColour, 0.0f, 1.0f);
    makeSceneVertex(&ground[1], -1.7f, 0.0f, -2.7f, GroundColour, 1.0f, 1.0f);
    makeSceneVertex(&ground[2], -1.7f, 0.0f, 2.7f, GroundColour, 1.0f, 0.0f);
    makeSceneVertex(&ground[3], 1.7f, 0.0f, 2.7f, GroundColour, 0.0f, 0.0f);

    device->SetTexture(0, graphics.textures[TextureGround]);
    // Set again because drawing a mesh switches to the mesh's own vertex format.
    device->SetVertexShader(SceneVertexFormat);
    // These vertices have no normals to light, so their colour is used as it is. Lighting goes
    // back on afterwards for the next frame's meshes, as setFrameStates does not set it.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, ground, sizeof(SceneVertex));
    device->SetRenderState(D3DRS_LIGHTING, 1);
}

// The draw call's stride: 12 bytes of position, 4 of colour and 8 of texture coordinates.
static_assert(sizeof(SceneVertex) == 24);
