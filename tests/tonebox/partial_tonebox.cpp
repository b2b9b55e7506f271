// A stand-in sound library with only some of the seven entry points, for
// the game's binding: it logs the calls that reach it.
#include <cstdio>
#include <string>

namespace {
std::string callLog;
}

extern "C" {

__attribute__((visibility("default"))) int DSinit(void*)
{
    callLog += "init;";
    return 1;
}

__attribute__((visibility("default"))) int DSplay(int slot, int volume)
{
    char entry[40];
    std::snprintf(entry, sizeof entry, "play %d %d;", slot, volume);
    callLog += entry;
    return 1;
}

__attribute__((visibility("default"))) int DSver() { return 7; }

__attribute__((visibility("default"))) const char* partialCallLog() { return callLog.c_str(); }
}
