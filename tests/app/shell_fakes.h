// Stand-ins for the graphics layer and the sound library that the main loop
// calls: each call is written to one list, in order, with the timer depth
// and cursor count of the scripted platform at that moment, so a test sees
// the whole start-up or shut-down order at once.
#pragma once
#include <string>
#include <vector>

struct ShellFakes {
    std::vector<std::string> calls;       // "name args | t<timer depth> c<cursor count>"
    int initGraphicsResult;               // what initGraphics answers
    int framesRendered;                   // renderFrame calls, kept out of the list
    std::vector<std::string> unreadable;  // data files whose loads fail
    bool soundPlays;                      // what DSinit answers
};

extern ShellFakes shellFakes;

// Empty list, graphics start-up succeeding, every data file read, no sound.
void resetShellFakes();
