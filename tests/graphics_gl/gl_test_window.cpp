// The smallest window layer the device needs: one SDL window made as the
// game's window system makes it (OpenGL, core 3.3, double buffered, 16-bit
// depth, no stencil), known by handle 1.
#include <SDL.h>

#include <cstdlib>

#include "platform/window_system.h"
#include "tests/graphics_gl/gl_fixture.h"

namespace {
constexpr WindowHandle TestWindow = 1;
SDL_Window* window = nullptr;
}  // namespace

WindowHandle openTestWindow() {
    if (window != nullptr) return TestWindow;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoWindow;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window = SDL_CreateWindow("vantar", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return window != nullptr ? TestWindow : NoWindow;
}

void* nativeWindow(WindowHandle handle) { return handle == TestWindow ? window : nullptr; }
