#pragma once
// The command line of the terminal program. Without options the game runs
// exactly as its rules say; the flags only help people and tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace quandril {

struct Options {
    bool help = false;
    bool version = false;
    bool mute = false;
    bool panel = true;                  // the companion panel on a large terminal
    std::optional<std::uint64_t> seed;  // fixed random sequence for a replay
    ColourAnswer colour = ColourAnswer::Ask;  // --mono, --colour
    std::vector<ComputerLevel> computers;  // computer traders after the people (1-3), by level
    bool scores = false;                // print the hall of fame and exit
    std::optional<std::string> record;  // file to record the keys in
    std::optional<std::string> cast;    // file to write the screen to, as an asciicast
    std::optional<std::string> replay;  // recording to play again
    // How many times faster the game runs (tickers, tunes, pauses, the
    // computer traders' typing); 0: as fast as the screens draw. Unset: the
    // game's own pace.
    std::optional<double> speed;
    // A replay's own speed, times the game's; after it the game's pace.
    std::optional<double> replaySpeed;
};

struct ParsedOptions {
    std::optional<Options> options;  // nullopt: error says why
    std::string error;
};

// args: the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The value of --computer into options; the error, or "" when it is good.
std::string ParseComputers(std::string_view text, Options& options);

// The colour question's answer: an option first, then NO_COLOR (its value,
// null when unset; set to anything, even empty, it answers N).
ColourAnswer ColourAnswerFrom(const Options& options, const char* noColor);

// shippedData: the shipped reference data file; guide: the investors guide.
std::string UsageText(const std::string& shippedData, const std::string& guide);
std::string VersionText();

}  // namespace quandril
