/*
 * Turns the command line into Options and writes the usage and version texts. One table, kOptions,
 * serves both: ParseOptions finds an argument's row through Find and calls its apply function, and
 * OptionsHelp prints the same rows. An apply function judges one value and returns a message, with
 * "" meaning good. CheckTogether judges combinations only after the last argument, so its verdict
 * doesn't depend on their order. The first error ends the parse, and the caller then gets the
 * message without any options.
 */
#include "programs/terminal/options.h"

#include <charconv>

#include "core/visible_text.h"
#include "platform/portable/game_speed.h"

#ifndef QUANDRIL_VERSION
// Must be a string literal when the build defines it, because VersionText joins it to the literals
// on either side.
#define QUANDRIL_VERSION "unknown"
#endif

namespace quandril {

namespace {

// The column the usage's option help starts in.
constexpr std::size_t kHelpColumn = 17;

// Applies an option's value (empty for a flag); the error, or "".
using Apply = std::string (*)(Options& options, std::string_view value);

// An option's row: its value field sets the syntax as well as the usage, since ParseOptions
// refuses a value where it is empty and demands one where it is not.
struct OptionEntry {
    std::string_view name;       // "--seed"
    std::string_view shortName;  // "-h", or ""
    std::string_view value;      // the value's name in the usage ("N"); "" for a flag
    std::string_view help;       // the usage's lines ('\n' between); "" keeps it out of the usage
    Apply apply;
};

// Only the value goes through VisibleText, because it is what the user typed; the other two parts
// are the program's own words.
std::string Refused(std::string_view option, std::string_view needs, std::string_view value) {
    return "option '" + std::string(option) + "' needs " + std::string(needs) + ", not '" + VisibleText(value) + "'";
}

// Takes decimal digits and nothing else: "12" gives 12, while "12x" fails because from_chars stops
// before the end, and 18446744073709551616 fails as out of range. Signs and leading spaces are
// refused, leading zeros are not.
std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // Emptiness is tested first, so text[0] is read only when there is a character.
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// A refused value leaves the seed unset, even one given earlier; that does no harm, as
// ParseOptions drops all options on an error. Of several good seeds the last one counts.
std::string ApplySeed(Options& o, std::string_view v) {
    o.seed = ParseSeed(v);
    return o.seed ? "" : Refused("--seed", "a whole number from 0 to 18446744073709551615", v);
}

// The test is whether a speed is held, not whether it is nonzero, so a parsed 0 counts as given.
std::string ApplySpeed(Options& o, std::string_view v) {
    o.speed = ParseGameSpeed(v);
    return o.speed ? "" : Refused("--speed", GameSpeedRange(), v);
}

std::string ApplyReplaySpeed(Options& o, std::string_view v) {
    o.replaySpeed = ParseGameSpeed(v);
    return o.replaySpeed ? "" : Refused("--replay-speed", GameSpeedRange(), v);
}

// Saying the same thing twice is fine: "--mono --mono" passes, while "--mono --colour" is refused
// because the answer is already set and differs.
std::string ApplyColour(Options& o, ColourAnswer answer) {
    if (o.colour != ColourAnswer::Ask && o.colour != answer) return "options '--mono' and '--colour' exclude each other";
    o.colour = answer;
    return "";
}

// Refuses the empty name that "--record=" or an empty argument gives. Whether the file can be
// opened is not looked at here; that shows when the program comes to use it.
std::string ApplyFile(std::optional<std::string>& file, std::string_view option, std::string_view v) {
    if (v.empty()) return "option '" + std::string(option) + "' needs a file";
    file = std::string(v);
    return "";
}

// In the order of the usage.
constexpr OptionEntry kOptions[] = {
    {"--seed", "", "N",
     "use a fixed random sequence (N from 0 to 2^64-1), so that\n"
     "a game can be played again the same way",
     ApplySeed},
    {"--mute", "", "", "no sound at all", [](Options& o, std::string_view) { o.mute = true; return std::string(); }},
    {"--no-panel", "", "",
     "no companion panel beside the screen in a terminal of\n"
     "80 columns or more (the turn, the prices, the events)",
     [](Options& o, std::string_view) { o.panel = false; return std::string(); }},
    {"--mono", "", "", "answer the colour monitor question with N, unasked",
     [](Options& o, std::string_view) { return ApplyColour(o, ColourAnswer::Mono); }},
    {"--colour", "", "", "answer it with Y (also --color)",
     [](Options& o, std::string_view) { return ApplyColour(o, ColourAnswer::Colour); }},
    {"--color", "", "", "", [](Options& o, std::string_view) { return ApplyColour(o, ColourAnswer::Colour); }},
    {"--computer", "", "N|LEVELS",
     "add N computer traders (1 to 3) after the people; the\n"
     "game then asks how many people play (none: watch the\n"
     "computer play); or one per level of a comma list of\n"
     "easy, normal (what N gives) and hard: hard,easy",
     [](Options& o, std::string_view v) { return ParseComputers(v, o); }},
    {"--speed", "", "X",
     "run the game X times faster: tickers, tunes, pauses and\n"
     "the computer traders' typing (0: as fast as the screens\n"
     "draw, without sound)",
     ApplySpeed},
    {"--record", "", "FILE", "write every key the game reads to FILE, to replay it",
     [](Options& o, std::string_view v) { return ApplyFile(o.record, "--record", v); }},
    {"--cast", "", "FILE",
     "write the game as it is shown to FILE, an asciicast (v2)\n"
     "that asciinema plays",
     [](Options& o, std::string_view v) { return ApplyFile(o.cast, "--cast", v); }},
    {"--replay", "", "FILE",
     "play a recorded game again, then hand over the keyboard\n"
     "(a key pressed meanwhile hands it over at once)",
     [](Options& o, std::string_view v) { return ApplyFile(o.replay, "--replay", v); }},
    {"--replay-speed", "", "X",
     "replay X times faster than the game runs (0: as fast as\n"
     "the screens draw), then go on at the game's pace; without\n"
     "--replay the same as --speed",
     ApplyReplaySpeed},
    {"--scores", "", "",
     "print the hall of fame, the 20 best results of people,\n"
     "then the 20 best of computer traders, and exit",
     [](Options& o, std::string_view) { o.scores = true; return std::string(); }},
    {"--help", "-h", "", "show this text and exit",
     [](Options& o, std::string_view) { o.help = true; return std::string(); }},
    {"--version", "-V", "", "show the version and exit",
     [](Options& o, std::string_view) { o.version = true; return std::string(); }},
};

// The entry arg names, with the value it carries after "=" in value.
const OptionEntry* Find(std::string_view arg, std::optional<std::string_view>& value) {
    // An exact name or short name leaves value unset, which ParseOptions reads as no "=" given.
    // Short names have no "=" form, so "-h=1" matches nothing.
    for (const OptionEntry& e : kOptions) {
        if (arg == e.name || (!e.shortName.empty() && arg == e.shortName)) return &e;
        // The "=" must follow the name directly, so "--replay-speed=2" does not match "--replay",
        // whose next character there is "-". The row order therefore doesn't matter.
        if (arg.size() > e.name.size() && arg.substr(0, e.name.size()) == e.name && arg[e.name.size()] == '=') {
            // A view into arg, so it is good only as long as the argument itself. "--seed=7" gives
            // "7"; "--seed=" gives an empty value, which still counts as one.
            value = arg.substr(e.name.size() + 1);
            return &e;
        }
    }
    return nullptr;
}

// What is left to check once every option is in.
std::string CheckTogether(Options& opt) {
    // Besides checking, this step rewrites opt: "--replay-speed 4" without a replay becomes a
    // speed of 4.
    if (!opt.replay && opt.replaySpeed) {
        // The older spelling of --speed, from before there was one.
        if (opt.speed) return "options '--speed' and '--replay-speed' both set the game's speed without '--replay'";
        opt.speed = opt.replaySpeed;
        // Cleared because PlayOnTerminal hands replaySpeed to RecordedPlay on its own, next to the
        // game's speed.
        opt.replaySpeed.reset();
    }
    // A replay is the recorded game: its seed, its computer traders, its colours.
    if (opt.replay && (opt.seed || !opt.computers.empty() || opt.colour != ColourAnswer::Ask))
        return "option '--replay' plays the recorded game, which brings its own '--seed', '--computer' and colours";
    return "";
}

}  // namespace

// A good list replaces any earlier one rather than adding to it; a refused one leaves
// options.computers as it was.
std::string ParseComputers(std::string_view text, Options& options) {
    const auto levels = ParseComputerLevels(text);
    if (!levels) return Refused("--computer", "1, 2 or 3, or up to three of easy, normal and hard separated by commas", text);
    options.computers = *levels;
    return "";
}

// Each round handles one option and, if it needs one, its value, so "--seed 7" and "--seed=7" come
// to the same.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" end here too; "--" goes on to Find and is an unknown
        // option.
        if (arg.size() < 2 || arg[0] != '-') return {std::nullopt, "unexpected argument '" + VisibleText(arg) + "'"};
        std::optional<std::string_view> value;
        const OptionEntry* entry = Find(arg, value);
        if (entry == nullptr) return {std::nullopt, "unknown option '" + VisibleText(arg) + "'"};
        const std::string name(entry->name);
        // Tests that a value is present, not that it has text, so "--mute=" is refused as well.
        if (entry->value.empty() && value) return {std::nullopt, "option '" + name + "' takes no value"};
        if (!entry->value.empty() && !value) {
            if (i + 1 == args.size())
                return {std::nullopt, "option '" + name + "' needs a value: " + name + " " + std::string(entry->value)};
            // Steps over the value so that the loop won't read it as an option. It is taken
            // whatever it looks like, so a file name may begin with a dash.
            value = args[++i];
        }
        // Flags get "" and ignore it.
        if (std::string error = entry->apply(opt, value.value_or("")); !error.empty()) return {std::nullopt, error};
    }
    if (std::string error = CheckTogether(opt); !error.empty()) return {std::nullopt, error};
    return {opt, {}};
}

ColourAnswer ColourAnswerFrom(const Options& options, const char* noColor) {
    if (options.colour != ColourAnswer::Ask) return options.colour;
    return noColor != nullptr ? ColourAnswer::Mono : ColourAnswer::Ask;
}

namespace {

// The options part of the usage, from the table.
std::string OptionsHelp() {
    std::string out;
    for (const OptionEntry& e : kOptions) {
        // Leaves out "--color", which parses but is only mentioned in the help of "--colour".
        if (e.help.empty()) continue;
        std::string line = "  ";
        if (!e.shortName.empty()) line += std::string(e.shortName) + ", ";
        line += e.name;
        if (!e.value.empty()) line.append(" ").append(e.value);
        // Pads to the help column if at least two spaces fit: "  --seed N" is 10 long and gets 7,
        // "  --replay FILE" is 15 and gets 2. "  --computer N|LEVELS" is 21, so its help follows
        // after two spaces. The test also keeps the unsigned subtraction from wrapping below zero.
        line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "  ";
        std::string_view help = e.help;
        // Moves each line but the last into line and indents the next one; the rest without a line
        // break is added below.
        for (std::size_t cut; (cut = help.find('\n')) != std::string_view::npos; help.remove_prefix(cut + 1))
            line += std::string(help.substr(0, cut)) + "\n" + std::string(kHelpColumn, ' ');
        out += line + std::string(help) + "\n";
    }
    return out;
}

}  // namespace

// The synopsis is written by hand, unlike the options list, so a new option needs a row in
// kOptions and an edit here. Both paths go in as given; the caller makes them printable first.
std::string UsageText(const std::string& shippedData, const std::string& guide) {
    return "Usage: quandril [--seed N] [--mute] [--mono | --colour] [--computer N|LEVELS]\n"
           "                [--speed X] [--record FILE] [--cast FILE] [--no-panel]\n"
           "       quandril --replay FILE [--speed X] [--replay-speed X] [--mute]\n"
           "                [--record FILE] [--cast FILE]\n"
           "       quandril --scores | -h | --help | -V | --version\n"
           "\n"
           "Quandril, an investment game for one to four traders on a 40x25 text\n"
           "screen. Every trader starts with $1,000,000; the goal is $10 million\n"
           "within fifteen years.\n"
           "\n"
           "Options:\n" +
           OptionsHelp() +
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
