// The one shader pair that stands in for the fixed-function pipeline the
// game was written for: per-vertex lighting by one directional light plus
// an ambient level, pre-transformed screen vertices, texture stage 0.
#pragma once
#include "render/gl_api.h"

// Attribute locations every vertex layout binds to.
constexpr GLuint AttributePosition = 0;  // xyz, or xyz + rhw for screen vertices
constexpr GLuint AttributeNormal = 1;
constexpr GLuint AttributeDiffuse = 2;   // BGRA bytes of an ARGB colour, normalised
constexpr GLuint AttributeTexCoord = 3;

struct FixedFunctionProgram {
    GLuint program;
    GLint world, view, projection;
    GLint pretransformed, backBufferSize;
    GLint lighting, lightEnabled, lightDirection, lightDiffuse;
    GLint materialDiffuse, materialAmbient, materialEmissive, ambient;
    GLint textured, colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
};

// Compiles and links the pair; false (and nothing left behind) when the
// driver refuses it.
bool createFixedFunctionProgram(FixedFunctionProgram* program);
void destroyFixedFunctionProgram(FixedFunctionProgram* program);
