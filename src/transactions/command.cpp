#include "transactions/command.h"

#include <cmath>

#include "core/number_text.h"

namespace quandril {

namespace {

// Every whole number up to 2^24 is exact in a float; above it a count would
// silently lose shares.
constexpr float kLargestCount = 16777216.0f;

TradeSide SideOf(std::string_view mark) {
    if (mark == "/B/" || mark == "/b/") return TradeSide::Buy;
    if (mark == "/S/" || mark == "/s/") return TradeSide::Sell;
    return TradeSide::None;
}

}  // namespace

Command ParseCommand(const std::string& text) {
    Command c;
    c.text = text;
    c.word = text.substr(0, 3);
    if (text.size() >= 6) c.side = SideOf(std::string_view(text).substr(3, 3));
    c.all = text.size() >= 7 && (text[6] == 'a' || text[6] == 'A');
    c.quantity = ParseQuantity(text);
    c.chartCode = text.size() >= 3 ? text.substr(text.size() - 3) : text;
    c.endWord = text == "e";  // lower case only: "E" is no end word
    return c;
}

float ParseQuantityFrom(const std::string& text, std::size_t start) {
    if (start >= text.size()) return 0.0f;
    const float count = std::fabs(std::floor(ReadLeadingNumber(text, start)));
    if (!std::isfinite(count) || count > kLargestCount) return 0.0f;
    return count;
}

float ParseQuantity(const std::string& command) { return ParseQuantityFrom(command, 6); }

}  // namespace quandril
