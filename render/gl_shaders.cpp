#include "render/gl_shaders.h"

namespace {

// Matrices arrive as the game writes them, row-vector style (v x M), and are
// uploaded untransposed: GLSL then holds the transpose, and M * v computes
// exactly v x M. The last line turns a Direct3D clip position into an
// OpenGL one: depth 0..w becomes -w..w, and y is negated so that the top
// row of the picture is row 0 of the framebuffer (pixel origin top left).
const char* const vertexSource = R"(
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 diffuse;
layout(location = 3) in vec2 texCoord;

uniform mat4 world;
uniform mat4 view;
uniform mat4 projection;
uniform bool pretransformed;
uniform vec2 backBufferSize;
uniform bool lighting;
uniform bool lightEnabled;
uniform vec3 lightDirection;
uniform vec4 lightDiffuse;
uniform vec4 materialDiffuse;
uniform vec4 materialAmbient;
uniform vec4 materialEmissive;
uniform vec4 ambient;

out vec4 vertexDiffuse;
out vec2 vertexTexCoord;

void main() {
    vec4 clip;
    if (pretransformed) {
        // Screen pixels from the top left; rhw is 1 / w.
        float w = 1.0 / position.w;
        clip = vec4((position.x / backBufferSize.x * 2.0 - 1.0) * w,
                    (1.0 - position.y / backBufferSize.y * 2.0) * w,
                    position.z * w, w);
        vertexDiffuse = GlslBgra(diffuse);
    } else {
        clip = projection * (view * (world * vec4(position.xyz, 1.0)));
        if (lighting) {
            vec3 n = mat3(world) * normal;
            float len = length(n);
            float facing = 0.0;
            if (lightEnabled && len > 0.0)
                facing = max(dot(n / len, -lightDirection), 0.0);
            vec3 colour = materialDiffuse.rgb * lightDiffuse.rgb * facing
                        + materialAmbient.rgb * ambient.rgb + materialEmissive.rgb;
            vertexDiffuse = vec4(clamp(colour, 0.0, 1.0), clamp(materialDiffuse.a, 0.0, 1.0));
        } else {
            vertexDiffuse = GlslBgra(diffuse);
        }
    }
    vertexTexCoord = texCoord;
    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
}
)";

// Texture stage 0: arguments 0 (diffuse; "current" is the diffuse colour at
// the first stage) and 2 (texture); operations 1 disable, 2 select the
// first argument, 3 the second, 4 modulate. No texture bound reads as
// opaque white.
const char* const fragmentSource = R"(
in vec4 vertexDiffuse;
in vec2 vertexTexCoord;

uniform sampler2D stageTexture;
uniform bool textured;
uniform int colourOp;
uniform int colourArg1;
uniform int colourArg2;
uniform int alphaOp;
uniform int alphaArg1;
uniform int alphaArg2;

out vec4 fragment;

vec4 argument(int which, vec4 texel) {
    return (which & 15) == 2 ? texel : vertexDiffuse;
}

vec4 combine(int op, vec4 first, vec4 second) {
    if (op == 1) return vertexDiffuse;
    if (op == 2) return first;
    if (op == 3) return second;
    return first * second;
}

void main() {
    vec4 texel = textured ? texture(stageTexture, vertexTexCoord) : vec4(1.0);
    vec4 colour = combine(colourOp, argument(colourArg1, texel), argument(colourArg2, texel));
    vec4 alpha = combine(alphaOp, argument(alphaArg1, texel), argument(alphaArg2, texel));
    fragment = vec4(colour.rgb, alpha.a);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    // The version line and the few words that differ between OpenGL and
    // OpenGL ES come first (render/gl_api.h); the bodies are the same.
    const char* const parts[] = {GlslHeader, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool createFixedFunctionProgram(FixedFunctionProgram* program) {
    *program = {};
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return false;
    }
    GLuint linked = glCreateProgram();
    glAttachShader(linked, vertex);
    glAttachShader(linked, fragment);
    glLinkProgram(linked);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(linked);
        return false;
    }
    program->program = linked;
    auto at = [linked](const char* name) { return glGetUniformLocation(linked, name); };
    program->world = at("world");
    program->view = at("view");
    program->projection = at("projection");
    program->pretransformed = at("pretransformed");
    program->backBufferSize = at("backBufferSize");
    program->lighting = at("lighting");
    program->lightEnabled = at("lightEnabled");
    program->lightDirection = at("lightDirection");
    program->lightDiffuse = at("lightDiffuse");
    program->materialDiffuse = at("materialDiffuse");
    program->materialAmbient = at("materialAmbient");
    program->materialEmissive = at("materialEmissive");
    program->ambient = at("ambient");
    program->textured = at("textured");
    program->colourOp = at("colourOp");
    program->colourArg1 = at("colourArg1");
    program->colourArg2 = at("colourArg2");
    program->alphaOp = at("alphaOp");
    program->alphaArg1 = at("alphaArg1");
    program->alphaArg2 = at("alphaArg2");
    glUseProgram(linked);
    glUniform1i(at("stageTexture"), 0);
    return true;
}

void destroyFixedFunctionProgram(FixedFunctionProgram* program) {
    if (program->program != 0) glDeleteProgram(program->program);
    *program = {};
}
