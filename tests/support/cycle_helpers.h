#pragma once
// Helpers for the quarter's screens: right-aligned numbers and runs of draws.
#include <gtest/gtest.h>

#include <string>

#include "core/number_text.h"
#include "platform/headless/headless.h"

namespace quandril::test {

// A number right-aligned to col: its last digit in col, then one blank
// (or, for the last trader column of the summary, nothing after it).
inline ::testing::AssertionResult NumberEndsAt(const HeadlessDisplay& d, int row, int col, float x,
                                               bool trailingBlank = true) {
    const std::string text = NumberText(x);
    const int len = static_cast<int>(text.size());
    const std::string want = trailingBlank ? text + " " : text;
    const std::string got = d.Text(row, col - len + 1, static_cast<int>(want.size()));
    const std::string before = col - len >= 1 ? d.Text(row, col - len, 1) : " ";
    if (got == want && before == " ") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " col " << col << ": want \"" << want << "\", row is \""
                                         << d.Text(row) << "\"";
}

inline void AddDraws(ScriptedRandom& random, int count, float value) {
    for (int i = 0; i < count; ++i) random.draws.push_back(value);
}

}  // namespace quandril::test
