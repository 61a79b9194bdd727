#pragma once
// The command line of the terminal program. Without options the game runs
// exactly as its rules say; the flags only help people and tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quandril {

struct Options {
    bool help = false;
    bool version = false;
    bool mute = false;
    std::optional<std::uint64_t> seed;  // fixed random sequence for a replay
};

struct ParsedOptions {
    std::optional<Options> options;  // nullopt: error says why
    std::string error;
};

// args: the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string UsageText();
// The investors guide as installed with the program.
std::string InstalledGuidePath();
std::string VersionText();

}  // namespace quandril
