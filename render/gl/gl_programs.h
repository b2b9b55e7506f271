// The shader programs a device draws with and which one a draw takes: a
// variant per kind of draw (made on first use, the game's own made with the
// device so that a driver refusing them refuses the device), a draw cache
// program per vertex form, and on the reference path the one program with
// uniform branches. Owns those programs; the sources are gl_shaders'.
#pragma once
#include <cstdint>

#include "render/gl/gl_api.h"
#include "render/gl/gl_reference_path.h"
#include "render/gl/gl_shaders.h"
#include "render/gl/gl_state_cache.h"

// Texture stage operations the game's layer does not name.
constexpr std::uint32_t TextureOpDisable = 1;
constexpr std::uint32_t TextureOpSelectArg1 = 2;
constexpr std::uint32_t TextureOpSelectArg2 = 3;

// Texture stage 0's operation on its two arguments, as the product it makes.
CombineForm combineForm(GLint op, GLint first, GLint second);

struct GlPrograms {
    ShaderProgram variants[ShaderVariantCount]{};  // each made on its first use
    ShaderProgram branching{};                     // on the reference path's "shaders"
    ShaderProgram drawCache[VertexForms]{};        // each made on its first use
};

// The programs the game's frames use; false when the driver refuses one.
bool createGamePrograms(GlPrograms* programs, const ReferencePath& reference);
// With the context current.
void destroyPrograms(GlPrograms* programs);

// The program `state` draws with, made if need be; nullptr when the driver
// refuses it.
ShaderProgram* programFor(GlPrograms* programs, const PipelineState& state, const ReferencePath& reference);

// The one program with uniform branches decides each draw's work by these;
// with that program current.
void sendBranchUniforms(const GlPrograms& programs, const PipelineState& state);
