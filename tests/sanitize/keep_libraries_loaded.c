/* Sanitizer builds only: keeps the libraries that the game loads and
 * unloads at run time mapped for the whole run.
 *
 * SDL unloads libGL and libEGL when its last window goes, Mesa unloads its
 * driver when the last display or EGL connection closes, and the game
 * unloads the sound library, with the libgomp that SDL_mixer's decoders pull
 * in. What they still held in their globals then looks leaked to
 * LeakSanitizer, which no longer scans an unloaded module and cannot even
 * name it, so no suppression can match. Opened once here with RTLD_NODELETE
 * they stay mapped, their globals are scanned, and only real leaks are
 * reported. VANTAR_GL_DRIVER is Mesa's driver file, found when configuring. */
#include <dlfcn.h>

__attribute__((constructor)) static void keepLibrariesLoaded(void)
{
    static const char* const libraries[] = {
        "libGL.so.1", "libEGL.so.1", "libGLX_mesa.so.0", "libEGL_mesa.so.0", VANTAR_GL_DRIVER, "libgomp.so.1",
    };
    for (unsigned i = 0; i < sizeof libraries / sizeof libraries[0]; ++i)
        dlopen(libraries[i], RTLD_NOW | RTLD_NODELETE);
}
