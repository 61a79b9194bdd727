// Text from outside in every message the program writes: shown, never
// obeyed by the terminal.
#include "core/visible_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/play.h"
#include "cycle/saved_game.h"
#include "cycle/startup.h"
#include "data/save_file_format.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/after_restore.h"
#include "platform/posix/score_file.h"
#include "programs/terminal/options.h"
#include "support/fixture.h"
#include "support/saved_state.h"

namespace quandril {
namespace {

// Retitles the terminal, clears it, leaves it on the alternate screen with
// the cursor hidden; then writes the clipboard; then a CSI in UTF-8.
const std::string kHostile[] = {
    "6\x1b]0;PWNED\x07\x1b[2J\x1b[?1049h\x1b[?25l",
    "\x1b]52;c;cHduZWQ=\x07",
    "7\xc2\x9b" "2J",
};

// What a message may hold when the hostile texts went into it: printable
// ASCII only (they hold nothing else that could stay).
::testing::AssertionResult OnlyPrintable(const std::string& message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(message[i]);
        if (b < 0x20 || b >= 0x7F)
            return ::testing::AssertionFailure() << "byte " << int(b) << " at " << i << " in " << VisibleText(message);
    }
    return ::testing::AssertionSuccess();
}

TEST(VisibleText, ShowsEveryControlAndKeepsText) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"ALICE, 12.5 $ \\ ~", "ALICE, 12.5 $ \\ ~"},
        {"\x1b[2J", "\\e[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x07\t\r\n\x1f\x7f", "\\x07\\x09\\x0d\\x0a\\x1f\\x7f"},
        {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x92\xb0", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x92\xb0"},  // UTF-8 stays
        {"\x9b" "1m", "\\x9b1m"},                  // a raw C1 control
        {"\xc2\x9b" "1m\xc2\x9d", "\\xc2\\x9b1m\\xc2\\x9d"},  // C1 controls in UTF-8
        {"\xc2\xa0", "\xc2\xa0"},                  // the first character after them
        {"\xc3", "\\xc3"},                         // cut short
        {"\xc3" "A", "\\xc3A"},
        {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},  // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VisibleText(c.in), c.out) << VisibleText(c.in);
        EXPECT_EQ(VisibleText(c.out), c.out) << "the rule applied twice changes nothing more";
    }
}

TEST(VisibleText, LinesKeepTheirEndsAndNothingElse) {
    EXPECT_EQ(VisibleLines("Usage: a\x1b]0;X\x07\n\n  b\r\n"), "Usage: a\\e]0;X\\x07\n\n  b\\x0d\n");
    EXPECT_EQ(VisibleLines(""), "");
    EXPECT_EQ(VisibleLines("no end"), "no end");
}

// What f writes to standard error.
template <typename F>
std::string StandardErrorOf(F&& f) {
    std::fflush(stderr);
    char name[] = "/tmp/quandril-stderr-XXXXXX";
    const int file = ::mkstemp(name);
    ::unlink(name);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    f();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string out;
    char buf[4096];
    ssize_t n = 0;
    ::lseek(file, 0, SEEK_SET);
    while ((n = ::read(file, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(file);
    return out;
}

// The hall of fame's path comes from XDG_DATA_HOME or HOME; what is said of
// it after the game (the terminal program says it after the terminal is
// restored) shows its controls.
TEST(VisibleText, TheHallOfFamesMessageAfterTheGameShowsItsControls) {
    namespace fs = std::filesystem;
    for (const std::string& hostile : kHostile) {
        SCOPED_TRACE(VisibleText(hostile));
        const fs::path home = fs::temp_directory_path() / ("quandril-visible-home-" + std::to_string(::getpid())) / hostile;
        fs::create_directories(home);
        std::ofstream(home / "blocker") << "a file where the directory would go\n";
        ScoreFile scores((home / "blocker" / "quandril" / "scores").string());
        const std::string problem = scores.Record({ScoreEntry{1000, "A", "A", false, "2024-01-02", 1}});
        const std::string said = StandardErrorOf([&] { SayAfterRestore("quandril: " + problem); });
        fs::remove_all(home.parent_path());
        EXPECT_TRUE(OnlyPrintable(said.substr(0, said.size() - 1))) << said;
        EXPECT_NE(said.find(VisibleText(hostile) + "/blocker"), std::string::npos) << VisibleText(said);
        EXPECT_EQ(said.back(), '\n');
    }
}

// The number item of the first investment's price, replaced by text.
std::string ReferenceWithPrice(const std::string& price) {
    std::string text = test::TestReference{}.Text();
    const std::string from = "\"STOCK A\",100,";
    text.replace(text.find(from), from.size(), "\"STOCK A\"," + price + ",");
    return text;
}

// A reference file found at a place whose name carries the text.
class FilesAt final : public Files {
public:
    explicit FilesAt(std::string place) : place_(std::move(place)) {}
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    std::optional<std::string> readShipped(const std::string&, std::string& where) override {
        where = place_ + "/QUANDAT1.DAT";
        return std::nullopt;
    }
    void writeReplacing(const std::string&, const std::string&) override {}

private:
    std::string place_;
};

std::string StartupMessage(Platform& platform) {
    try {
        PlayOptions options;
        options.guidePath = "guide";
        Play(platform, options);
    } catch (const StartupFailure& e) {
        return e.what();
    } catch (const ScriptEnded&) {
    }
    ADD_FAILURE() << "start-up went on";
    return {};
}

TEST(VisibleText, EveryMessageWithOutsideTextShowsItsControls) {
    for (const std::string& hostile : kHostile) {
        SCOPED_TRACE(VisibleText(hostile));
        const std::string shown = VisibleText(hostile);

        // The reference data reader, and start-up reporting it.
        GameState st;
        try {
            LoadReferenceData(st, ReferenceWithPrice(hostile));
            ADD_FAILURE() << "the damaged reference data was taken";
        } catch (const ReferenceDataError& e) {
            EXPECT_TRUE(OnlyPrintable(e.what()));
            EXPECT_NE(std::string(e.what()).find(shown), std::string::npos) << e.what();
        }
        {
            Headless h;
            h.files.files["QUANDAT1.DAT"] = ReferenceWithPrice(hostile);
            h.keys.Press("n");
            const std::string message = StartupMessage(h.platform);
            EXPECT_TRUE(OnlyPrintable(message));
            EXPECT_NE(message.find("QUANDAT1.DAT"), std::string::npos) << message;
        }
        {
            Headless h;
            FilesAt files("/tmp/" + hostile);
            Platform platform{h.display, h.keys, h.speaker, h.random, h.clock, files};
            h.keys.Press("n");
            const std::string message = StartupMessage(platform);
            EXPECT_TRUE(OnlyPrintable(message));
            EXPECT_NE(message.find("/tmp/" + shown + "/QUANDAT1.DAT"), std::string::npos) << message;
        }

        // The saved game reader, and the load passing its problem on.
        std::string save = WriteSaveFile(test::GoldenState(1));
        save.replace(0, save.find(' ', 1), hostile);
        std::string problem;
        EXPECT_FALSE(ReadSaveFile(save, st, problem));
        EXPECT_TRUE(OnlyPrintable(problem));
        EXPECT_NE(problem.find(shown), std::string::npos) << problem;
        {
            Headless h;
            Game game(h.platform);
            h.files.files[kSaveFileName] = save;
            h.keys.Press("c");
            try {
                LoadGame(game);
                ADD_FAILURE() << "the damaged save was taken";
            } catch (const FileFailure& e) {
                EXPECT_TRUE(OnlyPrintable(e.what()));
            }
        }

        // A file that cannot be written, in a directory of that name.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("quandril-visible-" + std::to_string(::getpid()) + hostile);
        PosixFiles files(dir.string(), "");
        try {
            files.writeReplacing(kSaveFileName, "x");
            ADD_FAILURE() << "a save into no directory";
        } catch (const FileFailure& e) {
            EXPECT_TRUE(OnlyPrintable(e.what()));
            EXPECT_NE(std::string(e.what()).find(shown), std::string::npos) << e.what();
        }

        // Options.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--seed", hostile}, {"--seed=" + hostile}, {"-" + hostile}, {hostile}}) {
            const ParsedOptions parsed = ParseOptions(args);
            ASSERT_FALSE(parsed.options);
            EXPECT_TRUE(OnlyPrintable(parsed.error));
            EXPECT_NE(parsed.error.find(shown), std::string::npos) << parsed.error;
        }
    }
}

}  // namespace
}  // namespace quandril
