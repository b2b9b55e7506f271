/* An OpenGL library for the warm-up's tests whose first GLX question finds
   the X server gone and then faults, as Mesa's GLX does when the server
   dies while it reads a reply it never checks. */
#include <dlfcn.h>
#include <stddef.h>
#include <sys/socket.h>

struct _XDisplay;

const char* glXQueryExtensionsString(struct _XDisplay* display, int screen)
{
    (void)screen;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    int (*connectionNumber)(struct _XDisplay*) =
        x11 ? (int (*)(struct _XDisplay*))dlsym(x11, "XConnectionNumber") : NULL;
    if (connectionNumber) shutdown(connectionNumber(display), SHUT_RDWR);
    return *(const char* volatile*)NULL;
}
