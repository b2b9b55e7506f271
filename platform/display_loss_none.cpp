// The twin where the display never goes away under the game: the browser's
// canvas, the Windows desktop.
#include "platform/display_loss.h"

#include <cstdlib>

void watchDisplayLoss(const char*) {}

void endIfDisplayLost(SDL_Window*) {}

void endForLostDisplay() { std::_Exit(1); }
