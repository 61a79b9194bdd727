#pragma once
// Helpers for the quarter's screens: right-aligned numbers, runs of draws,
// and a display that keeps the text that ran through the news ticker.
#include <gtest/gtest.h>

#include <string>

#include "console/number_text.h"
#include "platform/headless.h"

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

// Forwards every frame to a headless display and, while the news screen is
// up, rebuilds the ticker text: the first window whole, then the character
// each following frame brings in. A jump (a new news screen) shows as '|'.
class TickerWindowLog final : public Display {
public:
    void present(const Frame& frame) override {
        screen.present(frame);
        if (frame.at(2, 6).ch != 'Q' || frame.at(22, 4).ch == 219) return;  // not a ticker frame
        std::string window;
        for (int c = 4; c <= 36; ++c) {
            const std::uint8_t ch = frame.at(22, c).ch;
            window += ch == 0 ? ' ' : static_cast<char>(ch);
        }
        if (window == last_) return;  // presented again without a move
        if (text.empty()) {
            text = window;
        } else if (text.size() >= 32 && text.compare(text.size() - 32, 32, window, 0, 32) == 0) {
            text += window.back();
        } else {
            text += "|" + window;
        }
        last_ = window;
    }

    HeadlessDisplay screen;
    std::string text;

private:
    std::string last_;
};

}  // namespace quandril::test
