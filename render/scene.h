// One whole frame: the table, disk and rackets with their mirrored copies
// under the translucent ground, then the overlay.
#pragma once
#include <cstdint>

// The ground quad's vertex, format XYZ | DIFFUSE | TEX1, 24 bytes.
struct SceneVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// `framesPerSecond`: the speed meter's last count, which the overlay shows
// in Play.
void renderFrame(std::int32_t framesPerSecond);
void setCameraView();
void drawScene();
void drawModel(float x, float y, float z, float rotX, float rotY, float rotZ, float scale, int textureSlot,
               int meshSlot);
void drawRacket(int index);
void makeSceneVertex(SceneVertex* vertex, float x, float y, float z, std::uint32_t colour, float u, float v);
