#pragma once
// The levels of the computer traders, as the options name them and their
// names show them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandril {

enum class ComputerLevel { Easy, Normal, Hard };

inline constexpr int kMostComputerLevels = 3;  // computer traders a game may add

// "EASY", "NORMAL", "HARD": the word in the trader's name.
std::string_view LevelWord(ComputerLevel level);

// The computer traders of an option: a count 1-3 (that many of the normal
// level) or a comma list of 1-3 levels ("hard,easy"; any case). nullopt
// for anything else.
std::optional<std::vector<ComputerLevel>> ParseComputerLevels(std::string_view text);

// The option's text for these levels: the count when all are normal (as
// before there were levels), else the list. Parsed back by the above.
std::string ComputerLevelsText(const std::vector<ComputerLevel>& levels);

}  // namespace quandril
