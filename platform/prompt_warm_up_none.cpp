// The prompt's warm-up where SDL shows its box without a fork (the browser,
// Windows): it would never start, so there is nothing to arm, and the
// game's own start-up does every load, as it does on Linux when a box is
// shown without a fork.
#include "platform/prompt_warm_up.h"

void armPromptWarmUp(bool, void (*)()) {}
void setPromptWarmUpDrawing(void (*)()) {}
void disarmPromptWarmUp() {}
void finishPromptWarmUp() {}
void releasePromptWarmUp() {}
