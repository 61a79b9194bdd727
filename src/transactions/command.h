#pragma once
// A command line as the commands read it, taken apart once.
#include <string>
#include <string_view>

namespace quandril {

enum class TradeSide { None, Buy, Sell };

struct Command {
    std::string text;       // as typed
    std::string word;       // characters 1-3: a code, "spe", "ira", "bct", ...
    TradeSide side = TradeSide::None;  // the mark at characters 4-6, if it is one
    bool all = false;       // character 7 is "a" or "A"
    float quantity = 0;     // by ParseQuantity
    std::string chartCode;  // the last three characters
    bool endWord = false;   // "e", which is also what Enter alone gives

    // The whole text is one of the two spellings.
    bool Is(std::string_view lower, std::string_view upper) const { return text == lower || text == upper; }
    bool WordIs(std::string_view lower, std::string_view upper) const { return word == lower || word == upper; }
};

Command ParseCommand(const std::string& text);

// The quantity of a command: the number from the seventh character on,
// floored, sign dropped; no number gives 0.
float ParseQuantity(const std::string& command);
// The same rule from any position of a text (the transfer amount). A value
// that is no exact whole number in a float (infinite, or above 2^24) is no
// count at all and reads as 0, like a text that is not a number.
float ParseQuantityFrom(const std::string& text, std::size_t start);

}  // namespace quandril
