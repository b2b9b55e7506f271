// The browser's twin: the page's canvas never goes away under the game.
#include "platform/display_loss.h"

void watchDisplayLoss(const char*) {}

void endIfDisplayLost(SDL_Window*) {}
