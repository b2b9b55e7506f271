/*
 * Picks the shader program for a draw from its pipeline state and makes programs on demand. A draw
 * from the draw cache is keyed by vertex form alone, the reference path sends every other draw to
 * one branching program, and the rest get a variant keyed by vertex form, texturing and the colour
 * and alpha products. All of them live in GlPrograms, where a program of 0 means not made yet, so
 * creation, drawing and destruction need the context current.
 */
#include "render/gl/gl_programs.h"

#include "render/graphics_layer.h"

// The variants the game's frames use.
static const ShaderVariant gameVariants[] = {
    {VertexLit, true, CombineModulate, CombineModulate},          // the models
    {VertexTransformed, true, CombineModulate, CombineModulate},  // the ground
    {VertexScreen, true, CombineModulate, CombineModulate},       // text
    {VertexScreen, false, CombineDiffuse, CombineDiffuse},        // bands
};

// Stops at the first refusal and leaves the programs already made in place, for destroyPrograms to
// release.
bool createGamePrograms(GlPrograms* programs, const ReferencePath& reference)
{
    if (reference.shaders) return createBranchingShaderProgram(&programs->branching);
    for (const ShaderVariant& variant : gameVariants)
        if (!createShaderProgram(variant, &programs->variants[shaderVariantIndex(variant)])) return false;
    return true;
}

void destroyPrograms(GlPrograms* programs)
{
    // Walks the whole arrays, including entries no draw ever asked for, so destroyShaderProgram
    // has to accept one that was never made.
    for (ShaderProgram& made : programs->variants) destroyShaderProgram(&made);
    for (ShaderProgram& made : programs->drawCache) destroyShaderProgram(&made);
    destroyShaderProgram(&programs->branching);
}

CombineForm combineForm(GLint op, GLint first, GLint second)
{
    // Only the low four bits tell the argument's source; with D3DTA_TEXTURE as 2, both 2 and 18 (2
    // plus a flag of 16) count as the texel. Every other source is taken as diffuse.
    auto isTexel = [](GLint argument) { return (argument & 15) == static_cast<GLint>(D3DTA_TEXTURE); };
    if (op == TextureOpDisable) return CombineDiffuse;
    if (op == TextureOpSelectArg1) return isTexel(first) ? CombineTexel : CombineDiffuse;
    if (op == TextureOpSelectArg2) return isTexel(second) ? CombineTexel : CombineDiffuse;
    // Any operation not handled above is taken as a product of the two arguments, whose order does
    // not matter.
    if (isTexel(first) && isTexel(second)) return CombineTexelSquared;
    if (isTexel(first) || isTexel(second)) return CombineModulate;
    return CombineDiffuseSquared;
}

// Without a texture the texel is opaque white: a product with it is the
// other factor, which folds variants that would compute the same.
static CombineForm untextured(CombineForm form)
{
    // With the texel at 1, texel times diffuse is plain diffuse, and texel times texel is 1 again.
    if (form == CombineModulate) return CombineDiffuse;
    if (form == CombineTexelSquared) return CombineTexel;
    return form;
}

ShaderProgram* programFor(GlPrograms* programs, const PipelineState& s, const ReferencePath& reference)
{
    // Tested before the reference path, so a draw marked as coming from the draw cache gets its
    // own program either way. Pretransformed wins over lighting here, as it does for the variants
    // below.
    if (s.fromDrawCache) {
        VertexForm form = s.pretransformed ? VertexScreen : s.lighting ? VertexLit : VertexTransformed;
        ShaderProgram& made = programs->drawCache[form];
        if (made.program == 0 && !createDrawCacheProgram(form, &made)) return nullptr;
        return &made;
    }
    if (reference.shaders) {
        ShaderProgram& branching = programs->branching;
        if (branching.program == 0 && !createBranchingShaderProgram(&branching)) return nullptr;
        return &branching;
    }
    ShaderVariant variant{s.pretransformed ? VertexScreen
                          : s.lighting     ? VertexLit
                                           : VertexTransformed,
                          s.textured, combineForm(s.colourOp, s.colourArg1, s.colourArg2),
                          combineForm(s.alphaOp, s.alphaArg1, s.alphaArg2)};
    // Folded before the index is computed, so an untextured screen draw with modulate on both
    // channels shares the variant made ahead for the bands.
    if (!variant.textured) {
        variant.colour = untextured(variant.colour);
        variant.alpha = untextured(variant.alpha);
    }
    ShaderProgram& made = programs->variants[shaderVariantIndex(variant)];
    if (made.program == 0 && !createShaderProgram(variant, &made)) return nullptr;
    return &made;
}

void sendBranchUniforms(const GlPrograms& programs, const PipelineState& s)
{
    // Takes the raw operations and arguments, not the folded forms; the uniform locations exist
    // only once the branching program has been made.
    const ShaderProgram& branching = programs.branching;
    glUniform1i(branching.pretransformed, s.pretransformed);
    glUniform1i(branching.lighting, s.lighting);
    glUniform1i(branching.textured, s.textured);
    glUniform1i(branching.colourOp, s.colourOp);
    glUniform1i(branching.colourArg1, s.colourArg1);
    glUniform1i(branching.colourArg2, s.colourArg2);
    glUniform1i(branching.alphaOp, s.alphaOp);
    glUniform1i(branching.alphaArg1, s.alphaArg1);
    glUniform1i(branching.alphaArg2, s.alphaArg2);
}
