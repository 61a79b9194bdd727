#pragma once
// The two charges outside any transaction: the year-end income tax on the
// growth of a trader's assets and the quarterly interest on debt.
#include <array>
#include <limits>

#include "rules/game_state.h"

namespace quandril {

// One bracket of the year-end tax: a gain of at least `from` (thousands of
// dollars) is taxed at `rate` as a whole, up to the next bracket.
struct TaxBracket {
    float from;
    float rate;
};

// Ten percent below $100,000 of gain, five points more for every further
// $150,000, up to 45 percent from $1 million. The rates are the float sums of
// those five-point steps, as the tax has always been reckoned (from 35
// percent on they differ from the nearest float of the round figure).
inline constexpr std::array<TaxBracket, 8> kTaxTable{{
    {-std::numeric_limits<float>::infinity(), 0.1f},
    {100.0f, 0.150000006f},
    {250.0f, 0.200000003f},
    {400.0f, 0.25f},
    {550.0f, 0.300000012f},
    {700.0f, 0.350000024f},
    {850.0f, 0.400000036f},
    {1000.0f, 0.450000048f},
}};

// The rate for a year's gain.
float TaxRate(float gain);

// One tenth of the real estate's market value is left out of the gain.
float TaxableGain(const GameState& st, int t);

// Tax on the gain since the last year end, at the rate of its bracket.
void LevyYearEndTax(GameState& st, int t);

// A negative cash balance grows by 4 percent, halves rounded upwards.
inline constexpr float kDebtInterestFactor = 1.04f;
void ChargeDebtInterest(GameState& st, int t);
// The quarter's debt interest, of every trader in the game.
void ChargeQuarterInterest(GameState& st);

}  // namespace quandril
