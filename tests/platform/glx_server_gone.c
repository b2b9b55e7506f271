/* An OpenGL library for the warm-up's tests whose first GLX question finds
   the X server gone and then faults, as Mesa's GLX does when the server
   dies while it reads a reply it never checks. Gone in one of two ways:
   with VANTAR_TEST_SERVER_PID set, that server is killed with a reply of
   its last in the socket, unread (xcb found the socket broken on a write
   and read no more); otherwise the connection is shut from this side, read
   to its end. */
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

struct _XDisplay;

/* Until `events` come on `fd`, or 30 s (looked at every 10 ms: a reply
   waiting makes poll return at once). */
static void await(int fd, short events)
{
    for (int i = 0; i < 3000; ++i) {
        struct pollfd look = {fd, POLLIN, 0};
        if (poll(&look, 1, 0) == 1 && (look.revents & events)) return;
        usleep(10000);
    }
}

const char* glXQueryExtensionsString(struct _XDisplay* display, int screen)
{
    (void)screen;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    int (*connectionNumber)(struct _XDisplay*) =
        x11 ? (int (*)(struct _XDisplay*))dlsym(x11, "XConnectionNumber") : NULL;
    const char* server = getenv("VANTAR_TEST_SERVER_PID");
    if (connectionNumber && server) {
        const int fd = connectionNumber(display);
        /* GetInputFocus, which has a reply: opcode 43, one 4-byte unit. */
        static const unsigned char request[4] = {43, 0, 1, 0};
        if (write(fd, request, sizeof request) == (ssize_t)sizeof request) {
            await(fd, POLLIN);
            kill((pid_t)atoi(server), SIGKILL);
            await(fd, POLLHUP);
        }
    } else if (connectionNumber) {
        shutdown(connectionNumber(display), SHUT_RDWR);
    }
    return *(const char* volatile*)NULL;
}
