#pragma once
// The ten investments by group, in the order of the board: five stocks,
// two kinds of real estate, two metals, the money market.
#include <string_view>

#include "rules/game_state.h"

namespace quandril {

constexpr int kFirstStock = 1;
constexpr int kLastStock = kStocks;
constexpr int kResidentialRealEstate = 6;
constexpr int kCommercialRealEstate = 7;
constexpr int kFirstMetal = 8;
constexpr int kLastMetal = 9;
constexpr int kMoneyMarket = 10;

constexpr bool IsRealEstate(int k) { return k == kResidentialRealEstate || k == kCommercialRealEstate; }

// The highest investment whose code or second code is exactly this text; 0 if none.
int FindInvestment(const GameState& st, std::string_view code);

}  // namespace quandril
