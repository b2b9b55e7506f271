// The shader programs that stand in for the fixed-function pipeline the
// game was written for: per-vertex lighting by one directional light plus
// an ambient level, pre-transformed screen vertices, texture stage 0.
//
// One source, compiled into a variant per kind of draw: the software
// renderer runs every instruction of a program for every pixel, branches on
// uniforms included, so each draw gets a program with only its own work.
#pragma once
#include "render/gl/gl_api.h"

// Attribute locations every vertex layout binds to.
constexpr GLuint AttributePosition = 0;  // xyz, or xyz + rhw for screen vertices
constexpr GLuint AttributeNormal = 1;
constexpr GLuint AttributeDiffuse = 2;  // the bytes of an ARGB colour as they lie in memory: B, G, R, A
constexpr GLuint AttributeTexCoord = 3;

// What texture stage 0 makes of one channel group (colour or alpha), its
// operation and arguments reduced to the product they compute.
enum CombineForm : unsigned char {
    CombineDiffuse,
    CombineTexel,
    CombineModulate,  // texel times diffuse
    CombineTexelSquared,
    CombineDiffuseSquared,
    CombineForms
};

// How the vertex stage places and colours a vertex.
enum VertexForm : unsigned char {
    VertexTransformed,  // world, view, projection; the vertex's own colour
    VertexLit,          // transformed, coloured by the light and the material
    VertexScreen,       // screen pixels with rhw; the vertex's own colour
    VertexForms
};

struct ShaderVariant {
    VertexForm vertex;
    bool textured;
    CombineForm colour, alpha;
};

// Variants are numbered 0 .. ShaderVariantCount - 1.
constexpr int ShaderVariantCount = VertexForms * 2 * CombineForms * CombineForms;
int shaderVariantIndex(const ShaderVariant& variant);

// A linked program and where its uniforms are; -1 for a uniform the program
// does not have. The versions say which values the program holds already.
struct ShaderProgram {
    GLuint program;
    GLint world, view, projection, targetYScale, backBufferSize;
    GLint lightEnabled, lightDirection, lightDiffuse, materialDiffuse, materialAmbient, materialEmissive, ambient;
    // Only the program with uniform branches has these.
    GLint pretransformed, lighting, textured, colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
    // Only a draw cache program has this.
    GLint cachedRows;
    unsigned worldVersion, cameraVersion, lightingVersion;
};

// Compiles and links one variant; false (and nothing left behind) when the
// driver refuses it.
bool createShaderProgram(const ShaderVariant& variant, ShaderProgram* program);
// The program that draws a cached draw's geometry with the colours of its
// render target (gl_draw_cache): the vertex stage of the variants of that
// form, so the same vertices land on the same pixels.
bool createDrawCacheProgram(VertexForm form, ShaderProgram* program);
// The single program that decides everything by uniform branches, as the
// renderer drew before the variants (kept to measure against).
bool createBranchingShaderProgram(ShaderProgram* program);
void destroyShaderProgram(ShaderProgram* program);

// The copy of the offscreen back buffer into the window: four vertices of
// a strip from gl_VertexID cover the viewport, which samples the back buffer
// bound to texture unit 0, its row 0 at the viewport's top.
GLuint createCopyProgram();
