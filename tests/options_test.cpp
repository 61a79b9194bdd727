/*
 * Checks how the terminal program reads its command line. Tables of argument lists go through
 * ParseOptions, which yields either filled options or an error text: accepted lists are compared
 * field by field, refused ones must leave the options empty and name the offending word.
 * ColourAnswerFrom is checked on how it weighs a parsed colour option against an outside setting.
 * The later tests take the text from UsageText, hold the manual page's option section to it and
 * look for expected names in it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "programs/terminal/options.h"

namespace quandril {
namespace {

TEST(Options, ParsesTheFlags) {
    constexpr ColourAnswer Colour = ColourAnswer::Colour, Mono = ColourAnswer::Mono;
    struct Case {
        std::vector<std::string> args;
        bool help, version, mute;
        std::optional<std::uint64_t> seed;
        // Rows that name no colour option leave this out and so expect Ask.
        ColourAnswer colour = ColourAnswer::Ask;
    };
    // The seed is an unsigned 64-bit value, so 18446744073709551615 (2^64 - 1) is still taken, and
    // 0 is a seed, distinct from none given. A repeated --seed keeps the later value, here 2.
    const Case cases[] = {
        {{}, false, false, false, std::nullopt},
        {{"--help"}, true, false, false, std::nullopt},
        {{"-h"}, true, false, false, std::nullopt},
        {{"--version"}, false, true, false, std::nullopt},
        {{"-V"}, false, true, false, std::nullopt},
        {{"--mute"}, false, false, true, std::nullopt},
        {{"--seed", "42"}, false, false, false, 42},
        {{"--seed=0"}, false, false, false, 0},
        {{"--seed", "18446744073709551615", "--mute"}, false, false, true, 18446744073709551615ull},
        {{"--seed", "1", "--seed", "2"}, false, false, false, 2},
        {{"--mono"}, false, false, false, std::nullopt, Mono},
        {{"--colour", "--mute"}, false, false, true, std::nullopt, Colour},
        {{"--color", "--colour"}, false, false, false, std::nullopt, Colour},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        // A fatal check, because the lines below dereference the optional; the parser's own error
        // is printed when it is empty.
        ASSERT_TRUE(p.options) << p.error;
        EXPECT_EQ(p.options->help, c.help);
        EXPECT_EQ(p.options->version, c.version);
        EXPECT_EQ(p.options->mute, c.mute);
        EXPECT_EQ(p.options->seed, c.seed);
        EXPECT_EQ(p.options->colour, c.colour);
    }
}

TEST(Options, NoColourSetToAnythingAnswersMonoUnlessAnOptionSaysOtherwise) {
    Options none, colour, mono;
    colour.colour = ColourAnswer::Colour;
    mono.colour = ColourAnswer::Mono;
    // Null as the second argument decides nothing and leaves Ask. With "1" the same options give
    // Mono, yet a colour option outranks it.
    EXPECT_EQ(ColourAnswerFrom(none, nullptr), ColourAnswer::Ask);
    EXPECT_EQ(ColourAnswerFrom(none, ""), ColourAnswer::Mono);
    EXPECT_EQ(ColourAnswerFrom(none, "1"), ColourAnswer::Mono);
    EXPECT_EQ(ColourAnswerFrom(colour, "1"), ColourAnswer::Colour);
    EXPECT_EQ(ColourAnswerFrom(mono, nullptr), ColourAnswer::Mono);
}

TEST(Options, ParsesTheComputerTheRecordingsTheSpeedAndTheHallOfFame) {
    struct Case {
        std::vector<std::string> args;
        std::vector<ComputerLevel> computers;
        bool scores;
        std::optional<std::string> record, replay;
        std::optional<double> speed, replaySpeed;
    };
    using L = ComputerLevel;
    const std::vector<L> none;
    // A number for --computer asks for that many Normal entries, so 3 gives three; a list keeps
    // its own order, in upper or lower case. --replay-speed fills replaySpeed when --replay is
    // given and speed when it is not, so its 0 lands in different columns in two rows.
    const Case cases[] = {
        {{}, none, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"--computer", "3"}, {L::Normal, L::Normal, L::Normal}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"--computer=1", "--speed", "0"}, {L::Normal}, false, std::nullopt, std::nullopt, 0.0, std::nullopt},
        {{"--computer", "hard,easy"}, {L::Hard, L::Easy}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"--computer=Normal,HARD,easy"}, {L::Normal, L::Hard, L::Easy}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"--speed=12.5", "--mute"}, none, false, std::nullopt, std::nullopt, 12.5, std::nullopt},
        // The older spelling: without a replay it is the game's speed.
        {{"--computer=1", "--replay-speed", "0"}, {L::Normal}, false, std::nullopt, std::nullopt, 0.0, std::nullopt},
        {{"--scores"}, none, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"--record", "a.rec", "--seed", "4"}, none, false, "a.rec", std::nullopt, std::nullopt, std::nullopt},
        {{"--replay=b.rec", "--replay-speed=2.5", "--record", "c.rec"}, none, false, "c.rec", "b.rec", std::nullopt, 2.5},
        {{"--replay", "b.rec", "--speed", "3", "--replay-speed", "0"}, none, false, std::nullopt, "b.rec", 3.0, 0.0},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        ASSERT_TRUE(p.options) << p.error;
        EXPECT_EQ(p.options->computers, c.computers);
        EXPECT_EQ(p.options->scores, c.scores);
        EXPECT_EQ(p.options->record, c.record);
        EXPECT_EQ(p.options->replay, c.replay);
        EXPECT_EQ(p.options->speed, c.speed) << c.args[0];
        EXPECT_EQ(p.options->replaySpeed, c.replaySpeed) << c.args[0];
    }
}

TEST(Options, RefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::string> args;
        // A part of the error text, not all of it; short values carry their quotes so that no
        // other digit can match.
        const char* mentions;
    };
    // 18446744073709551616 is one more than the largest 64-bit seed and has to be refused, not
    // wrapped round to 0. An error about --color names it as --colour. Without --replay, both
    // speed options set the game's speed, so 2 and 3 together conflict.
    const Case cases[] = {
        {{"-x"}, "-x"},
        {{"-hV"}, "-hV"},
        {{"--mono", "--colour"}, "--mono"},
        {{"--color", "--mono"}, "--colour"},
        {{"game.sav"}, "game.sav"},
        {{"--seed"}, "--seed"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "12x"}, "12x"},
        {{"--seed="}, "--seed"},
        {{"--seed", "18446744073709551616"}, "18446744073709551616"},
        {{"--seed", "+5"}, "+5"},
        {{"--computer", "0"}, "'0'"},
        {{"--computer", "4"}, "'4'"},
        {{"--computer", "hard,,easy"}, "'hard,,easy'"},
        {{"--computer", "easy,easy,easy,easy"}, "'easy,easy,easy,easy'"},
        {{"--computer", "expert"}, "'expert'"},
        {{"--computer"}, "--computer"},
        {{"--record"}, "--record"},
        {{"--replay="}, "--replay"},
        {{"--replay-speed", "-1"}, "-1"},
        {{"--replay-speed", "fast"}, "fast"},
        {{"--replay-speed", "nan"}, "nan"},
        {{"--speed"}, "--speed X"},
        {{"--speed", "-2"}, "-2"},
        {{"--speed=inf"}, "inf"},
        // The range named, whatever is refused.
        {{"--speed", "1e9"}, "needs 0 or a decimal number from 0.001 to 1000000, not '1e9'"},
        {{"--speed", "0x10"}, "from 0.001 to 1000000, not '0x10'"},
        {{"--speed=1e-18"}, "from 0.001 to 1000000, not '1e-18'"},
        {{"--replay-speed", "2000000"}, "from 0.001 to 1000000, not '2000000'"},
        {{"--speed", "2", "--replay-speed", "3"}, "--replay-speed"},
        {{"--mute=1"}, "--mute"},
        {{"-"}, "'-'"},
        {{"--replay", "a.rec", "--seed", "1"}, "--replay"},
        {{"--computer", "1", "--replay", "a.rec"}, "--replay"},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        EXPECT_FALSE(p.options) << c.mentions;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
    }
}

// The man page documents every option the usage names, and points to the
// server's page.
TEST(Options, TheManualPageHasEveryOptionOfTheUsage) {
    // QUANDRIL_SOURCE_DIR has to be a string defined by the build; a file that cannot be opened
    // gives an empty page, caught below.
    std::ifstream in(std::string(QUANDRIL_SOURCE_DIR) + "/docs/quandril.6.in");
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(page.empty());
    // If OPTIONS is the last section, after is npos and substr takes the rest of the page.
    // Starting one character on avoids finding the OPTIONS heading again.
    const std::size_t options = page.find("\n.SH OPTIONS\n"), after = page.find("\n.SH ", options + 1);
    ASSERT_NE(options, std::string::npos);
    const std::string optionsSection = page.substr(options, after - options);
    const std::string usage = UsageText("QUANDAT1.DAT", "guide.md");
    int named = 0;
    // Adding 3 steps over the newline and two spaces to the first character of the line's text,
    // and keeps the search moving forward.
    for (std::size_t at = 0; (at = usage.find("\n  ", at)) != std::string::npos;) {
        at += 3;
        // "  -h, --help", "  --seed N": the long name of each option's line.
        const std::size_t dashes = usage.find("--", at);
        // Lines indented deeper and plain text do not begin with a dash here. The last test
        // rejects a "--" that belongs to a later line.
        if (usage.compare(at, 1, "-") != 0 || dashes == std::string::npos || dashes > usage.find('\n', at)) continue;
        std::size_t end = dashes;
        while (end < usage.size() && (usage[end] == '-' || (usage[end] >= 'a' && usage[end] <= 'z'))) ++end;
        std::string roff;
        // The page writes a hyphen as "\-", so --mute is looked for as "\-\-mute".
        for (std::size_t i = dashes; i < end; ++i) roff += usage[i] == '-' ? std::string("\\-") : std::string(1, usage[i]);
        ++named;
        // The name whole: "\-\-replay" is not found in "\-\-replay\-speed".
        bool found = false;
        for (std::size_t m = 0; !found && (m = optionsSection.find(roff, m)) != std::string::npos; m += roff.size())
            found = std::string_view(" \"\n").find(optionsSection[m + roff.size()]) != std::string_view::npos;
        EXPECT_TRUE(found) << usage.substr(dashes, end - dashes);
    }
    // Without a floor, a change in the layout of the usage text could leave the loop nothing to
    // check, and the test would still pass.
    EXPECT_GE(named, 14);
    const std::size_t seeAlso = page.find("\n.SH SEE ALSO\n");
    ASSERT_NE(seeAlso, std::string::npos);
    EXPECT_NE(page.find("\n.BR quandril\\-server (6)", seeAlso), std::string::npos);
}

TEST(Options, UsageNamesTheFilesAndTheDocuments) {
    const std::string usage = UsageText("/p/share/games/quandril/QUANDAT1.DAT", "/p/share/doc/quandril/guide.md");
    for (const char* needle : {"--seed", "--mute", "--mono", "--colour", "-h, --help", "-V, --version", "NO_COLOR",
                               "TERM", "QUANSAVE.DAT", "working directory", "/p/share/games/quandril/QUANDAT1.DAT",
                               "/p/share/doc/quandril/guide.md", "quandril(6)", "--computer", "--record", "--replay",
                               "--replay-speed", "--speed X", "--scores", "quandril/scores"}) {
        EXPECT_NE(usage.find(needle), std::string::npos) << needle;
    }
    // rfind limited to position 0 is a test for a prefix.
    EXPECT_EQ(VersionText().rfind("quandril ", 0), 0u);
}

}  // namespace
}  // namespace quandril
