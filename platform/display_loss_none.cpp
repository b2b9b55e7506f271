// The twin where the display never goes away under the game: the browser's
// canvas, the Windows desktop.
#include "platform/display_loss.h"

void watchDisplayLoss(const char*) {}

void endIfDisplayLost(SDL_Window*) {}
