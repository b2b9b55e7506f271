// What a desktop's signals do to the game. SIGTERM (a logout, `kill`),
// SIGINT (Ctrl-C) and SIGHUP (the terminal closed, a remote session cut)
// each ask the run to end: the window layer turns the request into the
// window's close, so that the loop ends after its tick and shut-down runs,
// and a box standing open (the screen-mode prompt) is taken down
// unanswered. A signal the game was started with ignored stays ignored
// (nohup, a background job of a script). SIGPIPE is ignored: a journal or
// trace written into a closed pipe is a failed write like any other.
//
// Twins: process_signals_posix.cpp on Linux, process_signals_none.cpp in
// the browser (which never hears of a request), and the scripted one, which
// answers what a test sets.
#pragma once

// Installs the catchers; the window layer does it before its video starts.
// A second call does nothing.
void catchEndRequests();

// Null until a request came; then what asked ("SIGTERM"), for messages.
const char* endRequest();

// Around a box shown by a child process (SDL forks one on X11 and starts
// zenity on Wayland): a request while the box stands ends the child, and a
// child whose game is gone, even killed with SIGKILL, ends with it.
void watchBoxChild();
void unwatchBoxChild();
