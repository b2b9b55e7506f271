// The screen-mode prompt's warm-up on Windows: none. The box is Windows'
// own, shown in the game's process with no fork to start a thread after,
// so the box leaves the warm-up unstarted and start-up does every load
// itself, as prompt_warm_up.h allows.
#include "platform/prompt_warm_up.h"

void armPromptWarmUp(bool, void (*)()) {}
void disarmPromptWarmUp() {}
void finishPromptWarmUp() {}
void releasePromptWarmUp() {}
