/*
 * Runs the special investment: RollSpecialOffer sets SpecialKind, which also tells whether an
 * offer is open, and ResolveSpecial turns that kind into one payout factor for every stake.
 */
#include "rules/special.h"

#include <cmath>


namespace quandril {

namespace {
constexpr float kOfferChance = 0.25f;
}  // namespace

bool SpecialOfferOpen(const GameState& st) { return st.SpecialKind > 0.0f; }

int SpecialOfferKind(const GameState& st) {
    const int kind = static_cast<int>(st.SpecialKind);
    return kind >= 1 && kind <= kSpecialKinds ? kind : 0;
}

float SpecialReturnPct(const GameState& st) { return std::floor(st.SpecialReturn * 100.0f - 100.0f); }

void RollSpecialOffer(GameState& st, Random& random) {
    st.SpecialKind = 0.0f;
    if (random.draw() <= kOfferChance) st.SpecialKind = std::floor(random.draw() * 4.0f + 1.0f);
}

void ResolveSpecial(GameState& st, Random& random) {
    const float k = st.SpecialKind;
    // For draws from 0 to 1, kind 1 gives a factor from 0 to 5 and kind 4 one from 0.75 to 2.75.
    st.SpecialReturn = random.draw() * (6.0f - k) + k * 0.25f - 0.25f;
    // The stake is lost outright below 0.45 for kind 1 and below 0.15 for kind 4.
    if (random.draw() < (5.5f - k) / 10.0f) st.SpecialReturn = 0.0f;
    for (int t = 1; t <= st.TraderCount; ++t)
        st.Cash(t) += std::floor(st.SpecialStake(t) * st.SpecialReturn + 0.5f);
}

}  // namespace quandril
