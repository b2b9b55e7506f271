#include "render/gl/gl_shaders.h"

#include <string>

namespace {

// Matrices arrive as the game writes them, row-vector style (v x M), and are
// uploaded untransposed: GLSL then holds the transpose, and M * v computes
// exactly v x M. The last line turns a Direct3D clip position into an
// OpenGL one: depth 0..w becomes -w..w, and y is scaled by targetYScale:
// -1 into the offscreen back buffer, which holds the top row of the frame
// as its row 0, +1 straight into a window, whose row 0 is the bottom.
//
// PRETRANSFORMED and LIT are constants in a variant (the compiler drops the
// branch not taken) or uniforms in the branching program.
const char* const vertexBody = R"(
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 diffuseBgra;
layout(location = 3) in vec2 texCoord;

uniform mat4 world;
uniform mat4 view;
uniform mat4 projection;
uniform float targetYScale;
uniform vec2 backBufferSize;
uniform bool lightEnabled;
uniform vec3 lightDirection;
uniform vec4 lightDiffuse;
uniform vec4 materialDiffuse;
uniform vec4 materialAmbient;
uniform vec4 materialEmissive;
uniform vec4 ambient;
#ifdef UNIFORM_BRANCHES
uniform bool pretransformed;
uniform bool lighting;
#define PRETRANSFORMED pretransformed
#define LIT lighting
#endif

out vec4 vertexDiffuse;
out vec2 vertexTexCoord;

void main() {
    vec4 clip;
    vec4 diffuse = diffuseBgra.bgra;
    if (PRETRANSFORMED) {
        // Screen pixels from the top left; rhw is 1 / w.
        float w = 1.0 / position.w;
        clip = vec4((position.x / backBufferSize.x * 2.0 - 1.0) * w,
                    (1.0 - position.y / backBufferSize.y * 2.0) * w,
                    position.z * w, w);
        vertexDiffuse = diffuse;
    } else {
        clip = projection * (view * (world * vec4(position.xyz, 1.0)));
        if (LIT) {
            vec3 n = mat3(world) * normal;
            float len = length(n);
            float facing = 0.0;
            if (lightEnabled && len > 0.0)
                facing = max(dot(n / len, -lightDirection), 0.0);
            vec3 colour = materialDiffuse.rgb * lightDiffuse.rgb * facing
                        + materialAmbient.rgb * ambient.rgb + materialEmissive.rgb;
            vertexDiffuse = vec4(clamp(colour, 0.0, 1.0), clamp(materialDiffuse.a, 0.0, 1.0));
        } else {
            vertexDiffuse = diffuse;
        }
    }
    vertexTexCoord = texCoord;
    gl_Position = vec4(clip.x, clip.y * targetYScale, 2.0 * clip.z - clip.w, clip.w);
}
)";

// Texture stage 0. TEXEL is the texture's colour, or opaque white when no
// texture is bound; COLOUR and ALPHA are what the stage makes of the texel
// and the diffuse colour. In a variant they are the one product the draw's
// operations compute; the branching program works them out per pixel from
// the stage's operations (1 disable, 2 the first argument, 3 the second,
// 4 modulate) and arguments (0 diffuse, 2 texture; "current" is the diffuse
// colour at the first stage).
const char* const fragmentBody = R"(
in vec4 vertexDiffuse;
in vec2 vertexTexCoord;

uniform sampler2D stageTexture;
#ifdef UNIFORM_BRANCHES
uniform bool textured;
uniform int colourOp;
uniform int colourArg1;
uniform int colourArg2;
uniform int alphaOp;
uniform int alphaArg1;
uniform int alphaArg2;

vec4 argument(int which, vec4 texel) {
    return (which & 15) == 2 ? texel : vertexDiffuse;
}

vec4 combine(int op, vec4 first, vec4 second) {
    if (op == 1) return vertexDiffuse;
    if (op == 2) return first;
    if (op == 3) return second;
    return first * second;
}
#define TEXEL (textured ? texture(stageTexture, vertexTexCoord) : vec4(1.0))
#define COLOUR combine(colourOp, argument(colourArg1, texel), argument(colourArg2, texel))
#define ALPHA combine(alphaOp, argument(alphaArg1, texel), argument(alphaArg2, texel))
#endif

out vec4 fragment;

void main() {
    vec4 texel = TEXEL;
    fragment = vec4((COLOUR).rgb, (ALPHA).a);
}
)";

// A draw from the draw cache: each pixel's colour is the one its fragment
// had when the draw was drawn alone into `stageTexture`, whose row 0 is the
// top row; cachedRows maps the target's rows to the render target's
// (row = x + y * framebuffer row).
const char* const drawCacheFragmentBody = R"(
uniform sampler2D stageTexture;
uniform ivec2 cachedRows;
out vec4 fragment;

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    fragment = texelFetch(stageTexture, ivec2(at.x, cachedRows.x + cachedRows.y * at.y), 0);
}
)";

const char* const copyVertexBody = R"(
out vec2 backBufferCoord;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    backBufferCoord = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const copyFragmentBody = R"(
in vec2 backBufferCoord;
uniform sampler2D backBuffer;
out vec4 fragment;

void main() {
    fragment = texture(backBuffer, backBufferCoord);
}
)";

const char* const combineExpression[CombineForms] = {"vertexDiffuse", "texel", "texel * vertexDiffuse", "texel * texel",
                                                     "vertexDiffuse * vertexDiffuse"};

GLuint compile(GLenum type, const std::string& defines, const char* body)
{
    GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    // The version line comes first (render/gl/gl_api.h): the bodies are both
    // OpenGL 3.3 and OpenGL ES 3.0 shaders.
    const char* parts[3] = {GlslHeader, defines.c_str(), body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// 0 when either stage or the link fails.
GLuint linkProgram(const std::string& vertexDefines, const char* vertexSource, const std::string& fragmentDefines,
                   const char* fragmentSource)
{
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexDefines, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentDefines, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return 0;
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
        return 0;
    }
    return linked;
}

bool link(const std::string& vertexDefines, const std::string& fragmentDefines, const char* fragmentSource,
          ShaderProgram* program)
{
    *program = {};
    GLuint linked = linkProgram(vertexDefines, vertexBody, fragmentDefines, fragmentSource);
    if (linked == 0) return false;
    program->program = linked;
    auto at = [linked](const char* name) { return glGetUniformLocation(linked, name); };
    program->world = at("world");
    program->view = at("view");
    program->projection = at("projection");
    program->targetYScale = at("targetYScale");
    program->backBufferSize = at("backBufferSize");
    program->lightEnabled = at("lightEnabled");
    program->lightDirection = at("lightDirection");
    program->lightDiffuse = at("lightDiffuse");
    program->materialDiffuse = at("materialDiffuse");
    program->materialAmbient = at("materialAmbient");
    program->materialEmissive = at("materialEmissive");
    program->ambient = at("ambient");
    program->pretransformed = at("pretransformed");
    program->lighting = at("lighting");
    program->textured = at("textured");
    program->colourOp = at("colourOp");
    program->colourArg1 = at("colourArg1");
    program->colourArg2 = at("colourArg2");
    program->alphaOp = at("alphaOp");
    program->alphaArg1 = at("alphaArg1");
    program->alphaArg2 = at("alphaArg2");
    program->cachedRows = at("cachedRows");
    // The versions start at 0 and the device's at 1: everything is sent on
    // the first use.
    glUseProgram(linked);
    glUniform1i(at("stageTexture"), 0);
    return true;
}

std::string vertexDefines(VertexForm form)
{
    std::string vertex = "#define PRETRANSFORMED ";
    vertex += form == VertexScreen ? "true\n" : "false\n";
    vertex += "#define LIT ";
    vertex += form == VertexLit ? "true\n" : "false\n";
    return vertex;
}

}  // namespace

int shaderVariantIndex(const ShaderVariant& variant)
{
    return ((variant.vertex * 2 + (variant.textured ? 1 : 0)) * CombineForms + variant.colour) * CombineForms +
           variant.alpha;
}

bool createShaderProgram(const ShaderVariant& variant, ShaderProgram* program)
{
    std::string vertex = vertexDefines(variant.vertex);
    std::string fragment = "#define TEXEL ";
    fragment += variant.textured ? "texture(stageTexture, vertexTexCoord)\n" : "vec4(1.0)\n";
    fragment += "#define COLOUR (";
    fragment += combineExpression[variant.colour];
    fragment += ")\n#define ALPHA (";
    fragment += combineExpression[variant.alpha];
    fragment += ")\n";
    return link(vertex, fragment, fragmentBody, program);
}

bool createDrawCacheProgram(VertexForm form, ShaderProgram* program)
{
    return link(vertexDefines(form), "", drawCacheFragmentBody, program);
}

bool createBranchingShaderProgram(ShaderProgram* program)
{
    return link("#define UNIFORM_BRANCHES\n", "#define UNIFORM_BRANCHES\n", fragmentBody, program);
}

GLuint createCopyProgram()
{
    GLuint linked = linkProgram("", copyVertexBody, "", copyFragmentBody);
    if (linked == 0) return 0;
    glUseProgram(linked);
    glUniform1i(glGetUniformLocation(linked, "backBuffer"), 0);
    return linked;
}

void destroyShaderProgram(ShaderProgram* program)
{
    if (program->program != 0) glDeleteProgram(program->program);
    *program = {};
}
