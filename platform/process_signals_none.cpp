// The browser's twin: a page is closed by the browser, which asks nothing
// of the game, and its boxes are the page's own.
#include "platform/process_signals.h"

void catchEndRequests() {}

const char* endRequest() { return nullptr; }

void watchBoxChild() {}

void unwatchBoxChild() {}
