/*
 * Converts between an option's text and a list of computer trader levels. Both directions take
 * their words from LevelWord: parsing compares against it in upper case and writing lowers it, so
 * the text written for one to three levels parses back to the same list.
 */
#include "core/computer_level.h"

#include <algorithm>

namespace quandril {

namespace {

std::optional<ComputerLevel> ParseLevel(std::string_view word) {
    std::string upper(word);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard})
        if (upper == LevelWord(level)) return level;
    return std::nullopt;
}

}  // namespace

std::string_view LevelWord(ComputerLevel level) {
    switch (level) {
        case ComputerLevel::Easy: return "EASY";
        case ComputerLevel::Normal: return "NORMAL";
        case ComputerLevel::Hard: return "HARD";
    }
    return "NORMAL";
}

std::optional<std::vector<ComputerLevel>> ParseComputerLevels(std::string_view text) {
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + kMostComputerLevels)
        return std::vector<ComputerLevel>(static_cast<std::size_t>(text[0] - '0'), ComputerLevel::Normal);
    std::vector<ComputerLevel> levels;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Nothing is trimmed, so "hard, easy" fails on the blank, and a trailing comma fails on
        // the empty word after it.
        const auto level = ParseLevel(text.substr(0, comma));
        // The limit is tested before the push, so a fourth level refuses the whole text.
        if (!level || static_cast<int>(levels.size()) == kMostComputerLevels) return std::nullopt;
        levels.push_back(*level);
        if (comma == std::string_view::npos) return levels;
        text.remove_prefix(comma + 1);
    }
}

std::string ComputerLevelsText(const std::vector<ComputerLevel>& levels) {
    // An empty list also passes this test and gives "0", which ParseComputerLevels refuses.
    if (std::all_of(levels.begin(), levels.end(), [](ComputerLevel l) { return l == ComputerLevel::Normal; }))
        return std::to_string(levels.size());
    std::string text;
    for (ComputerLevel level : levels) {
        if (!text.empty()) text += ',';
        for (char c : LevelWord(level)) text += static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace quandril
