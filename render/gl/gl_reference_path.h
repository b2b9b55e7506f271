// The reference path: parts of the frame as the renderer drew it before it
// was made cheaper on software renderers, each brought back by one word in
// VANTAR_GL_PREVIOUS to measure or test against the frame of today. Read
// once when the device is made (useFramePath in gl_readback.h replaces it
// later); every piece of the backend that has a reference path is handed
// this record and reads no environment itself.
//
// The words, what each brings back, and the piece that takes it:
//   "shaders"  one program with uniform branches for every draw, in place
//              of a program variant per kind of draw, and no draw cache
//              (gl_programs, gl_drawing, gl_draw_cache)
//   "copy"     always the offscreen back buffer and its copy into the
//              window, never drawing straight into the window
//              (gl_render_target)
//   "clear"    the whole window cleared before the copy, not only the bars
//              (gl_present)
//   "blend"    opaque draws blended all the same (gl_drawing)
//   "blit"     the scaled copy by glBlitFramebuffer, not a textured quad
//              (gl_present)
//   "scale"    a scaled copy drawn by a software renderer rather than by the
//              processor into the window surface (gl_present)
//   "surface"  SDL's window surface for the processor's scaled copy, not
//              the game's own pair of images shared with the X server
//              (gl_present, window_surface)
//   "repeat"   no draw cache: a draw repeated unchanged is shaded again
//              every frame (gl_draw_cache)
//   "all"      every one of them
#pragma once

struct ReferencePath {
    bool shaders, copy, clear, blend, blit, scale, drawCache, surface;
};

// The parts named in `words` (any separators; nullptr or "" for none).
ReferencePath referencePathOf(const char* words);

// The parts named by VANTAR_GL_PREVIOUS.
ReferencePath referencePathFromEnvironment();
