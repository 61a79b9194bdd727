#include <gtest/gtest.h>

#include "app/options.h"

namespace quandril {
namespace {

TEST(Options, ParsesTheFlags) {
    struct Case {
        std::vector<std::string> args;
        bool help, version, mute;
        std::optional<std::uint64_t> seed;
    };
    const Case cases[] = {
        {{}, false, false, false, std::nullopt},
        {{"--help"}, true, false, false, std::nullopt},
        {{"--version"}, false, true, false, std::nullopt},
        {{"--mute"}, false, false, true, std::nullopt},
        {{"--seed", "42"}, false, false, false, 42},
        {{"--seed=0"}, false, false, false, 0},
        {{"--seed", "18446744073709551615", "--mute"}, false, false, true, 18446744073709551615ull},
        {{"--seed", "1", "--seed", "2"}, false, false, false, 2},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        ASSERT_TRUE(p.options) << p.error;
        EXPECT_EQ(p.options->help, c.help);
        EXPECT_EQ(p.options->version, c.version);
        EXPECT_EQ(p.options->mute, c.mute);
        EXPECT_EQ(p.options->seed, c.seed);
    }
}

TEST(Options, RefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--colour"}, "--colour"},
        {{"-h"}, "-h"},
        {{"game.sav"}, "game.sav"},
        {{"--seed"}, "--seed"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "12x"}, "12x"},
        {{"--seed="}, "--seed"},
        {{"--seed", "18446744073709551616"}, "18446744073709551616"},
        {{"--seed", "+5"}, "+5"},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        EXPECT_FALSE(p.options) << c.mentions;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
    }
}

TEST(Options, UsageNamesTheFilesAndTheDocuments) {
    const std::string usage = UsageText();
    for (const char* needle : {"--seed", "--mute", "--help", "--version", "QUANDAT1.DAT", "QUANSAVE.DAT",
                               "working directory", "docs/investors-guide.md", "quandril(6)"}) {
        EXPECT_NE(usage.find(needle), std::string::npos) << needle;
    }
    EXPECT_EQ(VersionText().rfind("quandril ", 0), 0u);
}

}  // namespace
}  // namespace quandril
