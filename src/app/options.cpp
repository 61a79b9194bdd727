#include "app/options.h"

#include <charconv>

#include "core/visible_text.h"

#ifndef QUANDRIL_VERSION
#define QUANDRIL_VERSION "unknown"
#endif
#ifndef QUANDRIL_DATA_SUBDIR
#define QUANDRIL_DATA_SUBDIR "share/quandril"
#endif
#ifndef QUANDRIL_DOC_SUBDIR
#define QUANDRIL_DOC_SUBDIR "share/doc/quandril"
#endif
#ifndef QUANDRIL_DOC_DIR
#define QUANDRIL_DOC_DIR "/usr/local/" QUANDRIL_DOC_SUBDIR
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

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            opt.help = true;
        } else if (arg == "--version") {
            opt.version = true;
        } else if (arg == "--mute") {
            opt.mute = true;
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
    return {opt, {}};
}

std::string UsageText() {
    return "Usage: quandril [--seed N] [--mute]\n"
           "       quandril --help | --version\n"
           "\n"
           "Quandril, an investment game for one to four traders on a 40x25 text\n"
           "screen. Every trader starts with $1,000,000; the goal is $10 million\n"
           "within fifteen years.\n"
           "\n"
           "Options:\n"
           "  --seed N    use a fixed random sequence (N from 0 to 2^64-1), so that a\n"
           "              game can be played again the same way\n"
           "  --mute      no sound at all\n"
           "  --help      show this text and exit\n"
           "  --version   show the version and exit\n"
           "\n"
           "Files:\n"
           "  QUANDAT1.DAT  reference data, read at start-up from the working\n"
           "                directory, else the copy shipped beside the program\n"
           "                or in <prefix>/" QUANDRIL_DATA_SUBDIR "\n"
           "  QUANSAVE.DAT  the saved game, written and read in the working directory\n"
           "\n"
           "The terminal must be at least 40 columns by 25 rows. Ctrl-C ends the\n"
           "program at any time; Ctrl-Z suspends it.\n"
           "\n"
           "See the manual page quandril(6) and the investors guide,\n"
           "<prefix>/" QUANDRIL_DOC_SUBDIR "/investors-guide.md once installed\n"
           "(docs/investors-guide.md in the source tree).\n";
}

std::string InstalledGuidePath() { return QUANDRIL_DOC_DIR "/investors-guide.md"; }

std::string VersionText() { return "quandril " QUANDRIL_VERSION "\n"; }

}  // namespace quandril
