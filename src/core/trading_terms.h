#pragma once
// The terms of trading every trader is told: commission, real-estate lots,
// the credit line. The rules charge them; the computer traders plan by them.
#include "core/investment_numbers.h"

namespace quandril {

// A purchase costs the price plus 1.5 percent; a sale brings it less 1.5.
constexpr float kPurchaseFactor = 1.015f;
constexpr float kSaleFactor = 0.985f;
// The credit line is this share of the trader's total assets.
constexpr float kCreditLineShare = 0.2f;

// The smallest trade in investment k: real estate trades in lots.
constexpr float MinimumLot(int k) {
    if (k == kResidentialRealEstate) return 1000.0f;
    if (k == kCommercialRealEstate) return 2500.0f;
    return 0.0f;
}

}  // namespace quandril
