/* frame_trace: an LD_PRELOAD library that times the real game from outside.
 *
 * It stands in front of SDL's SDL_GL_SwapWindow and SDL_UpdateWindowSurface
 * and Xlib's XShmPutImage (every presented frame: a swap, or the window's
 * memory shown when the picture was scaled into it, SDL's window surface or
 * one of the game's own pair of images shared with the X server),
 * SDL_PollEvent (the message peeks that begin each pass of the main loop)
 * and SDL_ShowMessageBox (the screen-mode prompt), notes the monotonic clock
 * at each, and at exit writes them with the peak resident size to the file
 * named by VANTAR_FRAME_TRACE, one record a line:
 *   prompt BEGIN_NS END_NS
 *   frame  NS BEGIN_NS     (when the swap returned, and when it was called)
 *   slot   NS              (the first peek after a swap: the frame's wait
 *                           for its 20 ms slot has just ended)
 *   mark NAME BEGIN_NS END_NS  (the first call of a start-up step)
 *   peak_rss_kb KB
 * Nothing is written or allocated while frames run: a clock reading goes
 * into a fixed array. The game itself knows nothing of this.
 *
 * Every process that maps a window with the preload in place (the game, and
 * the process SDL forks to show the screen-mode prompt) appends a line
 * "map NS" to VANTAR_FRAME_TRACE.maps at once: the box's process ends
 * without running destructors. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { MostFrames = 1 << 18 };

static long long frames[MostFrames];
static long long swapBegins[MostFrames];
static int frameCount;
static long long slots[MostFrames];
static int slotCount;
static int awaitingSlot;
static long long promptBegin, promptEnd;

/* The first call of each start-up step worth timing. */
enum { MostMarks = 8 };
static struct {
    const char* name;
    long long begin, end;
} marks[MostMarks];
static int markCount;

static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void mark(const char* name, long long begin)
{
    int i;
    for (i = 0; i < markCount; ++i)
        if (marks[i].name == name) return;
    if (markCount == MostMarks) return;
    marks[markCount].name = name;
    marks[markCount].begin = begin;
    marks[markCount].end = now();
    ++markCount;
}

/* The real function: next in the search order, or in `library` when that
 * was loaded privately (SDL_mixer comes in with the sound library). */
static void* realFunction(const char* name, const char* library)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (!found && library) {
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (handle) found = dlsym(handle, name);
    }
    return found;
}

/* Each stand-in calls the real function and marks its first call. */
#define TIMED(result, name, library, parameters, arguments)                   \
    result name parameters                                                    \
    {                                                                         \
        static result(*real) parameters;                                      \
        long long begin = now();                                              \
        result value;                                                         \
        if (!real) real = (result(*) parameters)realFunction(#name, library); \
        value = real arguments;                                               \
        mark(#name, begin);                                                   \
        return value;                                                         \
    }

TIMED(void*, SDL_CreateWindow, NULL, (const char* t, int x, int y, int w, int h, unsigned f), (t, x, y, w, h, f))
TIMED(void*, SDL_GL_CreateContext, NULL, (void* window), (window))
TIMED(int, TTF_Init, NULL, (void), ())
TIMED(int, Mix_OpenAudioDevice, "libSDL2_mixer-2.0.so.0", (int f, unsigned short a, int c, int s, const char* d, int m),
      (f, a, c, s, d, m))

/* Set within SDL's presents: their puts (Mesa's swap of a software-rendered
 * window, SDL's window surface) are theirs, counted once as the present
 * they are part of. */
static __thread int inSdlPresent;

static void presented(long long begin)
{
    if (frameCount < MostFrames) {
        swapBegins[frameCount] = begin;
        frames[frameCount++] = now();
    }
    awaitingSlot = 1;
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    long long begin = now();
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    inSdlPresent = 1;
    real(window);
    inSdlPresent = 0;
    presented(begin);
}

int SDL_UpdateWindowSurface(void* window)
{
    static int (*real)(void*);
    long long begin = now();
    int result;
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    inSdlPresent = 1;
    result = real(window);
    inSdlPresent = 0;
    presented(begin);
    return result;
}

/* The game's own window images: the put alone, which returns before the
 * server has copied the image. */
int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int sourceX, int sourceY, int x, int y,
                 unsigned width, unsigned height, int sendEvent)
{
    static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int);
    long long begin = now();
    int result;
    if (!real)
        real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int))dlsym(
            RTLD_NEXT, "XShmPutImage");
    result = real(display, drawable, gc, image, sourceX, sourceY, x, y, width, height, sendEvent);
    if (!inSdlPresent) presented(begin);
    return result;
}

int SDL_PollEvent(void* event)
{
    static int (*real)(void*);
    if (awaitingSlot) {
        awaitingSlot = 0;
        if (slotCount < MostFrames) slots[slotCount++] = now();
    }
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    return real(event);
}

int SDL_ShowMessageBox(const void* data, int* button)
{
    static int (*real)(const void*, int*);
    if (!real) real = (int (*)(const void*, int*))dlsym(RTLD_NEXT, "SDL_ShowMessageBox");
    long long begin = now();
    int result = real(data, button);
    if (!promptBegin) {
        promptBegin = begin;
        promptEnd = now();
    }
    return result;
}

int XMapRaised(void* display, unsigned long window)
{
    static int (*real)(void*, unsigned long);
    const char* trace = getenv("VANTAR_FRAME_TRACE");
    char path[4096], line[64];
    int result, fd, length;
    if (!real) real = (int (*)(void*, unsigned long))dlsym(RTLD_NEXT, "XMapRaised");
    result = real(display, window);
    if (trace && snprintf(path, sizeof path, "%s.maps", trace) < (int)sizeof path &&
        (fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644)) >= 0) {
        length = snprintf(line, sizeof line, "map %lld\n", now());
        if (write(fd, line, (size_t)length) != length) { /* a lost line only loses a figure */
        }
        close(fd);
    }
    return result;
}

static long peakResidentKb(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    if (!status) return -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    fclose(status);
    return kb;
}

__attribute__((destructor)) static void writeTrace(void)
{
    const char* path = getenv("VANTAR_FRAME_TRACE");
    FILE* out;
    int i;
    /* Programs the game starts (dbus-launch) inherit the preload: only the
     * process that prompted or presented writes. */
    if (!promptBegin && !frameCount) return;
    if (!path || !(out = fopen(path, "w"))) return;
    fprintf(out, "prompt %lld %lld\n", promptBegin, promptEnd);
    for (i = 0; i < markCount; ++i) fprintf(out, "mark %s %lld %lld\n", marks[i].name, marks[i].begin, marks[i].end);
    for (i = 0; i < frameCount; ++i) fprintf(out, "frame %lld %lld\n", frames[i], swapBegins[i]);
    for (i = 0; i < slotCount; ++i) fprintf(out, "slot %lld\n", slots[i]);
    fprintf(out, "peak_rss_kb %ld\n", peakResidentKb());
    fclose(out);
}
