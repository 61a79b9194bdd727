#pragma once
// What a trader's holdings are worth, in thousands of dollars.
#include "rules/game_state.h"

namespace quandril {

// One valuation of trader t. Each category rounds the sum of its exact
// products once, so it need not equal the sum of its rows.
struct Valuation {
    float stocks = 0;
    float realEstate = 0;
    float metals = 0;
    float moneyMarket = 0;
    float total = 0;  // cash plus the four categories
};
Valuation ValueHoldings(const GameState& st, int t);
// The statement's revaluation: trader t valued, its total stored as the
// trader's total assets.
Valuation RevalueTrader(GameState& st, int t);

// The value of one holding, rounded on its own.
float HoldingValue(const GameState& st, int t, int k);
// The market value of trader t's real estate in dollars, unrounded.
float RealEstateDollars(const GameState& st, int t);
// What trader t's IRA would pay out now (rounded down).
float IraValue(const GameState& st, int t);
// INT(part x 100 / total), with 1 as the divisor for a total not above 0.
float PercentOfTotal(float part, float total);

// The trader summary's revaluation: every playing trader's total assets
// become the cash plus the holdings valued one by one.
void RevalueHoldingByHolding(GameState& st);

}  // namespace quandril
