// What the SDL window layer (window_system_sdl.cpp) leaves to the platform
// it runs on. Each platform has its own file of these, named in its source
// list (cmake/platform_<name>.cmake): window_system_sdl_posix.cpp for X11
// and Wayland, window_system_sdl_browser.cpp for the page's canvas.
#pragma once

struct SDL_Window;

// Whether there is a display to open at all. Where there is none, probing
// SDL's drivers only prints their complaints.
bool displayNamed();
// Starts SDL's video subsystem; true when it started.
bool startVideoSubsystem();
// While the cursor is hidden (`capture`) the game window holds the pointer
// and every movement of the mouse is reported; otherwise the pointer is free.
void capturePointer(bool capture);
// The window the game made, destroyed by another program (a desktop tool,
// xdotool windowclose): the window system's complaints about it from then
// on are heard here, not printed, and the game ends as its close button
// ends it. Nothing to watch where no other program can destroy it.
void watchWindowDestruction(SDL_Window* window);
// True once the window system has said that the game window is gone.
bool windowDestroyedUnderGame();
// Once the game has let its window go: what the window system still has to
// say about it is heard while the watch stands.
void hearWindowSystemOut();
