#include "programs/terminal/options.h"

#include <charconv>
#include <cstdlib>

#include "core/visible_text.h"

#ifndef QUANDRIL_VERSION
#define QUANDRIL_VERSION "unknown"
#endif

namespace quandril {

namespace {

std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<double> ParseSpeed(const std::string& text) {
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= 0) || value > 1e6) return std::nullopt;
    return value;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value of "--name V" or "--name=V"; nullopt when arg is not that option.
        std::string error;
        auto valueOf = [&](const std::string& name) -> std::optional<std::string> {
            if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
            if (arg != name) return std::nullopt;
            if (i + 1 == args.size()) {
                error = "option '" + name + "' needs a value";
                return std::string();
            }
            return args[++i];
        };
        if (auto v = valueOf("--computer")) {
            if (!error.empty()) return {std::nullopt, error};
            if (*v != "1" && *v != "2" && *v != "3")
                return {std::nullopt, "option '--computer' needs 1, 2 or 3, not '" + VisibleText(*v) + "'"};
            opt.computers = (*v)[0] - '0';
        } else if (auto recordFile = valueOf("--record")) {
            if (!error.empty()) return {std::nullopt, error};
            if (recordFile->empty()) return {std::nullopt, "option '--record' needs a file"};
            opt.record = *recordFile;
        } else if (auto replayFile = valueOf("--replay")) {
            if (!error.empty()) return {std::nullopt, error};
            if (replayFile->empty()) return {std::nullopt, "option '--replay' needs a file"};
            opt.replay = *replayFile;
        } else if (auto speedText = valueOf("--replay-speed")) {
            if (!error.empty()) return {std::nullopt, error};
            const auto speed = ParseSpeed(*speedText);
            if (!speed) return {std::nullopt, "option '--replay-speed' needs a number of 0 or more, not '" + VisibleText(*speedText) + "'"};
            opt.replaySpeed = *speed;
        } else if (arg == "--scores") {
            opt.scores = true;
        } else if (arg == "--help" || arg == "-h") {
            opt.help = true;
        } else if (arg == "--version" || arg == "-V") {
            opt.version = true;
        } else if (arg == "--mute") {
            opt.mute = true;
        } else if (arg == "--mono" || arg == "--colour" || arg == "--color") {
            const ColourAnswer answer = arg == "--mono" ? ColourAnswer::Mono : ColourAnswer::Colour;
            if (opt.colour != ColourAnswer::Ask && opt.colour != answer)
                return {std::nullopt, "options '--mono' and '--colour' exclude each other"};
            opt.colour = answer;
        } else if (arg == "--seed" || arg.rfind("--seed=", 0) == 0) {
            std::string value;
            if (arg == "--seed") {
                if (i + 1 == args.size()) return {std::nullopt, "option '--seed' needs a number"};
                value = args[++i];
            } else {
                value = arg.substr(7);
            }
            const auto seed = ParseSeed(value);
            if (!seed) return {std::nullopt, "option '--seed' needs a whole number from 0 to 18446744073709551615, not '" + VisibleText(value) + "'"};
            opt.seed = seed;
        } else if (!arg.empty() && arg[0] == '-') {
            return {std::nullopt, "unknown option '" + VisibleText(arg) + "'"};
        } else {
            return {std::nullopt, "unexpected argument '" + VisibleText(arg) + "'"};
        }
    }
    // A replay is the recorded game: its seed, its computer traders, its colours.
    if (opt.replay && (opt.seed || opt.computers > 0 || opt.colour != ColourAnswer::Ask))
        return {std::nullopt, "option '--replay' plays the recorded game, which brings its own '--seed', '--computer' and colours"};
    return {opt, {}};
}

ColourAnswer ColourAnswerFrom(const Options& options, const char* noColor) {
    if (options.colour != ColourAnswer::Ask) return options.colour;
    return noColor != nullptr ? ColourAnswer::Mono : ColourAnswer::Ask;
}

std::string UsageText(const std::string& shippedData, const std::string& guide) {
    return "Usage: quandril [--seed N] [--mute] [--mono | --colour] [--computer N]\n"
           "                [--record FILE]\n"
           "       quandril --replay FILE [--replay-speed X] [--mute] [--record FILE]\n"
           "       quandril --scores | -h | --help | -V | --version\n"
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
           "  --computer N   add N computer traders (1 to 3) after the people; the\n"
           "                 game then asks how many people play (none: watch the\n"
           "                 computer play)\n"
           "  --record FILE  write every key the game reads to FILE, to replay it\n"
           "  --replay FILE  play a recorded game again, then hand over the keyboard\n"
           "                 (a key pressed meanwhile hands it over at once)\n"
           "  --replay-speed X  replay X times faster (0: as fast as the screens\n"
           "                 draw); without --replay, the computer traders' pace\n"
           "  --scores       print the hall of fame, the 20 best results, and exit\n"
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
           "  $XDG_DATA_HOME/quandril/scores  the hall of fame (by default in\n"
           "                 ~/.local/share)\n"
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
