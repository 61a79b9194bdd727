/*
 * Turns screens into tips and refusals kept for one turn, and control thresholds and move sums
 * kept for the game. NewTurn comes first, then Read before each decision, because Bought and the
 * R/O requests only set flags that the next Read settles.
 */
#include "computer/turn_notes.h"

#include <algorithm>
#include <cmath>

namespace quandril::computer {

void TurnNotes::NewTurn(const Statement& s) {
    tips_ = {};
    refused_ = {};
    checked_ = rechecked_ = boughtStock_ = expectMarks_ = false;
    lastBuy_ = 0;
    // Sizes are summed without sign: +6 then -4 averages 5, not 1.
    for (int k = 1; k <= kInvestments; ++k) moveSum_(k) += std::fabs(s.inv(k).pct);
    ++moves_;
}

void TurnNotes::Read(const Statement& s) {
    for (const Tip& tip : s.tips)
        if (tip.investment > 0) tips_(tip.investment) = tip.buy ? 1 : -1;
    if (expectMarks_) {
        for (int k = kFirstStock; k <= kLastStock; ++k) {
            controlled_(k) = s.controlMark(k) == static_cast<char>('0' + seat_);
            // The threshold never rises: control seen at 3000 shares, then at 2500, leaves 2500.
            if (controlled_(k)) controlAt_(k) = std::min(controlAt_(k), s.inv(k).shares);
        }
        expectMarks_ = false;
    }
    if (lastBuy_ > 0 && (s.Has("NOT ENOUGH CASH") || s.Has("MIN>RER"))) refused_(lastBuy_) = true;
    // Cleared after one reading, so a later message can't mark an older purchase refused.
    lastBuy_ = 0;
}

void TurnNotes::Bought(int k) {
    lastBuy_ = k;
    boughtStock_ = boughtStock_ || k <= kLastStock;
}

std::optional<std::string> TurnNotes::CheckControl(const Statement& s) {
    if (checked_ || !HoldsStock(s)) return std::nullopt;
    checked_ = true;
    expectMarks_ = true;
    return "R/O";
}

std::optional<std::string> TurnNotes::RecheckControl() {
    if (!boughtStock_ || rechecked_) return std::nullopt;
    rechecked_ = true;
    expectMarks_ = true;
    return "R/O";
}

bool TurnNotes::HoldsStock(const Statement& s) {
    for (int k = kFirstStock; k <= kLastStock; ++k)
        if (s.inv(k).shares > 0) return true;
    return false;
}

}  // namespace quandril::computer
