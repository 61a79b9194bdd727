#pragma once
#include "game/game.h"

namespace quandril {

// The ticker report after the market step: the coming quarter's title, the
// price change of every investment and the special investment's result.
void ShowPriceNews(Game& game);

}  // namespace quandril
