#pragma once
// The account of a finished game, for standard output once the terminal is
// restored: the final ranking, each trader's total assets at the end of
// every year, the objective, the places in the hall of fame.
#include <map>
#include <string>
#include <vector>

#include "rules/game_state.h"

namespace quandril {

// Where each trader's result stands in the hall of fame: 1 for the best, 0
// for one that did not get in; empty when the results were not entered,
// and why in notEntered.
struct FamePlaces {
    std::vector<int> place;
    std::string notEntered;
};

// yearEnds: year -> each trader's total assets (thousands) at its end.
std::string GameAccount(const GameState& st, const std::map<int, std::vector<float>>& yearEnds,
                        const FamePlaces& fame);

}  // namespace quandril
