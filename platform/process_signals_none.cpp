// The twin where no signal asks the game to end: in the browser a page is
// closed by the browser, which asks nothing of the game, and its boxes are
// the page's own; on Windows the game is asked through its window (SDL's
// close event), and its box is Windows' own, in the game's process.
#include "platform/process_signals.h"

void catchEndRequests() {}

const char* endRequest() { return nullptr; }

void watchBoxChild() {}

void unwatchBoxChild() {}
