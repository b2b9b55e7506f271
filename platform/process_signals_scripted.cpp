// The scripted twin: a request is what the test set in scripted.endRequest.
#include "platform/process_signals.h"
#include "platform/scripted_platform.h"

void catchEndRequests() {}

const char* endRequest() { return scripted.endRequest; }

void watchBoxChild() {}

void unwatchBoxChild() {}
