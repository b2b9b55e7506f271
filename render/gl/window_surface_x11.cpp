// The window's pair of images on X11, in memory shared with the server
// (MIT-SHM). SDL's window surface puts its one image and then waits in
// XSync until the server has copied all of it, 14.7 MB at 2560 x 1440;
// here the put returns at once and the next frame is scaled into the other
// image, so the wait is only for an image the server has not finished in
// a whole frame. On a connection of our own: SDL's event pump would take
// the completion events off its own.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "render/gl/window_surface_own.h"

namespace {

struct SharedImage {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool pending = false;  // put, its completion not yet seen
    bool handedOut = false;
};

}  // namespace

struct OwnWindowImages {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionType = 0;
    int width = 0, height = 0;
    SharedImage images[2];
    int next = 0;  // the image nextOwnWindowImage hands out
    int last = -1;
};

namespace {

// Set while an attach is being checked: the server refuses memory it
// cannot reach (a display on another machine) with an error, not a reply.
Display* attaching = nullptr;
bool attachRefused = false;
int (*earlierHandler)(Display*, XErrorEvent*) = nullptr;

int onAttachError(Display* display, XErrorEvent* error)
{
    if (display == attaching) {
        attachRefused = true;
        return 0;
    }
    return earlierHandler != nullptr ? earlierHandler(display, error) : 0;
}

void takeCompletions(OwnWindowImages* own)
{
    XEvent event;
    while (XCheckTypedEvent(own->display, own->completionType, &event)) {
        const auto* done = reinterpret_cast<const XShmCompletionEvent*>(&event);
        for (SharedImage& shared : own->images)
            if (shared.image != nullptr && shared.segment.shmseg == done->shmseg) shared.pending = false;
    }
}

// Until the server has copied the image: the completion events that came,
// and only where it is still pending a round trip, after which the server
// has done every put (one that failed sends no completion).
void waitForCopy(OwnWindowImages* own, SharedImage* shared)
{
    if (!shared->pending) return;
    takeCompletions(own);
    if (!shared->pending) return;
    XSync(own->display, False);
    takeCompletions(own);
    shared->pending = false;
}

void freeImage(OwnWindowImages* own, SharedImage* shared)
{
    if (shared->image == nullptr) return;
    waitForCopy(own, shared);
    XShmDetach(own->display, &shared->segment);
    XSync(own->display, False);
    XDestroyImage(shared->image);  // the structure only: the data is the segment
    shmdt(shared->segment.shmaddr);
    *shared = SharedImage{};
}

bool makeImage(OwnWindowImages* own, SharedImage* shared, int width, int height)
{
    XImage* image = XShmCreateImage(own->display, own->visual, static_cast<unsigned>(own->depth), ZPixmap, nullptr,
                                    &shared->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return false;
    if (image->bits_per_pixel != 32 || image->bytes_per_line % 4 != 0) {
        XDestroyImage(image);
        return false;
    }
    image->byte_order = LSBFirst;  // the pixels as the scaler writes them
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
    shared->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared->segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* address = shmat(shared->segment.shmid, nullptr, 0);
    bool attached = address != reinterpret_cast<void*>(-1);
    if (attached) {
        shared->segment.shmaddr = image->data = static_cast<char*>(address);
        shared->segment.readOnly = False;
        attaching = own->display;
        attachRefused = false;
        earlierHandler = XSetErrorHandler(onAttachError);
        XShmAttach(own->display, &shared->segment);
        XSync(own->display, False);
        XSetErrorHandler(earlierHandler);
        attaching = nullptr;
        attached = !attachRefused;
        if (!attached) shmdt(address);
    }
    // Marked for removal at once: the system frees it when the game and the
    // server have both let go, however the game ends.
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    shared->image = image;
    return true;
}

}  // namespace

OwnWindowImages* openOwnWindowImages(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (display == nullptr) return nullptr;
    // Pixels as the scaler writes them, whatever the visual's class (the
    // GL visual may be DirectColor): the same test as SDL's surface passes.
    XWindowAttributes attributes;
    const bool suits = XShmQueryExtension(display) &&
                       XGetWindowAttributes(display, info.info.x11.window, &attributes) &&
                       (attributes.depth == 24 || attributes.depth == 32) && attributes.visual->red_mask == 0xff0000u &&
                       attributes.visual->green_mask == 0xff00u && attributes.visual->blue_mask == 0xffu;
    if (!suits) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto* own = new OwnWindowImages;
    own->display = display;
    own->window = info.info.x11.window;
    own->visual = attributes.visual;
    own->depth = attributes.depth;
    XGCValues values{};
    values.graphics_exposures = False;
    own->gc = XCreateGC(display, own->window, GCGraphicsExposures, &values);
    own->completionType = XShmGetEventBase(display) + ShmCompletion;
    return own;
}

bool nextOwnWindowImage(OwnWindowImages* own, int width, int height, WindowImage* image)
{
    if (width <= 0 || height <= 0) return false;
    if (width != own->width || height != own->height) {
        for (SharedImage& shared : own->images) freeImage(own, &shared);
        own->width = own->height = 0;
        for (SharedImage& shared : own->images)
            if (!makeImage(own, &shared, width, height)) return false;
        own->width = width;
        own->height = height;
        own->next = 0;
    }
    SharedImage& shared = own->images[own->next];
    waitForCopy(own, &shared);
    image->pixels = reinterpret_cast<std::uint32_t*>(shared.image->data);
    image->width = width;
    image->height = height;
    image->pitch = shared.image->bytes_per_line / 4;
    image->image = own->next;
    image->fresh = !shared.handedOut;
    shared.handedOut = true;
    own->last = own->next;
    return true;
}

void showOwnWindowImage(OwnWindowImages* own)
{
    if (own->last < 0) return;
    SharedImage& shared = own->images[own->last];
    XShmPutImage(own->display, own->window, own->gc, shared.image, 0, 0, 0, 0, static_cast<unsigned>(own->width),
                 static_cast<unsigned>(own->height), True);
    shared.pending = true;
    // Out now, not when the buffer fills: the server copies while the next
    // frame is drawn.
    XFlush(own->display);
    own->next = 1 - own->last;
    own->last = -1;
}

bool readOwnWindow(OwnWindowImages* own, ImageData* image)
{
    for (SharedImage& shared : own->images) waitForCopy(own, &shared);
    XImage* got = XGetImage(own->display, own->window, 0, 0, static_cast<unsigned>(own->width),
                            static_cast<unsigned>(own->height), AllPlanes, ZPixmap);
    if (got == nullptr) return false;
    image->width = static_cast<std::uint32_t>(own->width);
    image->height = static_cast<std::uint32_t>(own->height);
    image->pixels.resize(static_cast<std::size_t>(own->width) * own->height);
    for (int y = 0; y < own->height; ++y)
        for (int x = 0; x < own->width; ++x)
            image->pixels[static_cast<std::size_t>(y) * own->width + x] =
                0xff000000u | static_cast<std::uint32_t>(XGetPixel(got, x, y) & 0xffffffu);
    XDestroyImage(got);
    return true;
}

void closeOwnWindowImages(OwnWindowImages* own)
{
    for (SharedImage& shared : own->images) freeImage(own, &shared);
    XFreeGC(own->display, own->gc);
    XCloseDisplay(own->display);
    delete own;
}
