// What the SDL window layer (window_system_sdl.cpp) leaves to the platform
// it runs on. Each platform has its own file of these, named in its source
// list (cmake/platform_<name>.cmake): window_system_sdl_posix.cpp for X11
// and Wayland, window_system_sdl_browser.cpp for the page's canvas.
#pragma once

// Whether there is a display to open at all. Where there is none, probing
// SDL's drivers only prints their complaints.
bool displayNamed();
// Starts SDL's video subsystem; true when it started.
bool startVideoSubsystem();
// While the cursor is hidden (`capture`) the game window holds the pointer
// and every movement of the mouse is reported; otherwise the pointer is free.
void capturePointer(bool capture);
