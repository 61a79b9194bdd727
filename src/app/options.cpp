/*
 * Turns the arguments into options or one error message, and builds the help and version texts.
 * Arguments are taken left to right, and the first bad one ends the scan with no options at all.
 * Help and version only set flags here, so a mistake after "--help" is still reported. The colour
 * answer is settled separately, by ColourAnswerFrom, which also looks at the environment.
 */
#include "app/options.h"

#include <charconv>

#include "core/visible_text.h"

#ifndef QUANDRIL_VERSION
// Has to be a string literal, also when the build defines it: VersionText joins it to its
// neighbours just by placing them side by side.
#define QUANDRIL_VERSION "unknown"
#endif

namespace quandril {

namespace {

// Takes decimal digits alone, from the first character to the last: "12x" stops before the end and
// 18446744073709551616 overflows, so both give nullopt.
std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            opt.help = true;
        } else if (arg == "--version" || arg == "-V") {
            opt.version = true;
        } else if (arg == "--mute") {
            opt.mute = true;
        } else if (arg == "--mono" || arg == "--colour" || arg == "--color") {
            const ColourAnswer answer = arg == "--mono" ? ColourAnswer::Mono : ColourAnswer::Colour;
            // Repeating the same choice is allowed, as in "--colour --color"; only a different
            // earlier answer is an error.
            if (opt.colour != ColourAnswer::Ask && opt.colour != answer)
                return {std::nullopt, "options '--mono' and '--colour' exclude each other"};
            opt.colour = answer;
        } else if (arg == "--seed" || arg.rfind("--seed=", 0) == 0) {
            std::string value;
            if (arg == "--seed") {
                if (i + 1 == args.size()) return {std::nullopt, "option '--seed' needs a number"};
                // Stepping past the value keeps the loop from reading it as an option of its own.
                // It is taken even when it starts with a dash, so "--seed --mute" is refused with
                // '--mute' as the bad number.
                value = args[++i];
            } else {
                // 7 is the length of "--seed="; when nothing follows it, ParseSeed refuses the
                // empty value.
                value = arg.substr(7);
            }
            const auto seed = ParseSeed(value);
            if (!seed) return {std::nullopt, "option '--seed' needs a whole number from 0 to 18446744073709551615, not '" + VisibleText(value) + "'"};
            // A later seed replaces an earlier one.
            opt.seed = seed;
        } else if (!arg.empty() && arg[0] == '-') {
            return {std::nullopt, "unknown option '" + VisibleText(arg) + "'"};
        } else {
            return {std::nullopt, "unexpected argument '" + VisibleText(arg) + "'"};
        }
    }
    return {opt, {}};
}

// The command line comes before NO_COLOR, which counts by being set at all: its value is not
// looked at.
ColourAnswer ColourAnswerFrom(const Options& options, const char* noColor) {
    if (options.colour != ColourAnswer::Ask) return options.colour;
    return noColor != nullptr ? ColourAnswer::Mono : ColourAnswer::Ask;
}

std::string UsageText(const std::string& shippedData, const std::string& guide) {
    return "Usage: quandril [--seed N] [--mute] [--mono | --colour]\n"
           "       quandril -h | --help | -V | --version\n"
           "\n"
           "Quandril, an investment game for one to four traders on a 40x25 text\n"
           "screen. Every trader starts with $1,000,000; the goal is $10 million\n"
           "within fifteen years.\n"
           "\n"
           "Options:\n"
           "  --seed N       use a fixed random sequence (N from 0 to 2^64-1), so that\n"
           "                 a game can be played again the same way\n"
           "  --mute         no sound at all\n"
           "  --mono         answer the colour monitor question with N, unasked\n"
           "  --colour       answer it with Y (also --color)\n"
           "  -h, --help     show this text and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Environment:\n"
           "  TERM           must name a terminal that can move the cursor\n"
           "  NO_COLOR       when set, the colour question is answered N, as by --mono\n"
           "\n"
           "Files:\n"
           "  QUANDAT1.DAT   reference data, read at start-up from the working\n"
           "                 directory, else the copy shipped with the program:\n"
           "                 " + shippedData + "\n"
           "  QUANSAVE.DAT   the saved game, written and read in the working directory\n"
           "\n"
           "The terminal must be at least 40 columns by 25 rows. \"?\" at the\n"
           "transaction prompt shows the commands. Ctrl-C ends the program at any\n"
           "time; Ctrl-Z suspends it.\n"
           "\n"
           "See the manual page quandril(6) and the investors guide:\n"
           "  " + guide + "\n";
}

std::string VersionText() { return "quandril " QUANDRIL_VERSION "\n"; }

}  // namespace quandril
