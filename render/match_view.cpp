/*
 * Holds the one shared view and maps both stored scores to the viewer's side.
 */
#include "render/match_view.h"

#include "game/game_state.h"

MatchView matchView;

int ownScore() { return matchView.ownRacket == 1 ? gameState.computerScore : gameState.playerScore; }
int otherScore() { return matchView.ownRacket == 1 ? gameState.playerScore : gameState.computerScore; }
