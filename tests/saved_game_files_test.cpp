// Saving and loading through the real file port, in a directory of the
// test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/driver.h"
#include "data/save_file_format.h"
#include "platform/headless/headless.h"
#include "platform/posix/posix_files.h"
#include "support/fixture.h"
#include "support/saved_state.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

class SavedGameFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quandril-save-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A game of one trader at the prompt of year 2 quarter 3, on the real files.
    struct Run {
        explicit Run(const std::string& dir) : files(dir, "") {
            LoadReferenceData(game.st, test::TestReference{}.Text());
            game.con.SchemeColourNormal();
            game.st.TraderCount = 1;
            game.st.Cash(1) = -40;
            game.st.TotalAssets(1) = 960;
            game.st.TraderInitials(1) = "AX";
            game.st.TraderName(1) = "ANN, X";
            game.st.Year = 2;
            game.st.Quarter = 3;
            game.armed = Handler::DiskNotReady;
            for (int i = 0; i < 200; ++i) h.random.Add({0.99f});
        }
        void UntilKeysEnd(Step from) {
            try {
                RunFrom(game, from);
            } catch (const ScriptEnded&) {
            }
        }
        Headless h;
        PosixFiles files;
        Platform platform{h.display, h.keys, h.speaker, h.random, h.clock, files};
        Game game{platform};
    };

    std::string SavePath() const { return dir + "/" + kSaveFileName; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir;
};

TEST_F(SavedGameFilesTest, ASaveReplacesTheOldFileWholeAndLeavesNoTemporaryFile) {
    std::ofstream(SavePath(), std::ios::binary) << "an older save";
    Run run(dir);
    const GameState atPrompt = run.game.st;
    run.h.keys.Press("Sc");
    run.UntilKeysEnd(Step::ContinueOrSave);
    EXPECT_EQ(test::ReadBytes(SavePath()), WriteSaveFile(atPrompt));
    EXPECT_EQ(Entries(), std::vector<std::string>{kSaveFileName});
}

TEST_F(SavedGameFilesTest, ASaveThatCannotBeWrittenKeepsTheLastGoodOneByteForByte) {
    // The previous save, then a directory where the new one would be written
    // first (tests run as root, so a file mode would not stop the write).
    const std::string lastGood = test::GoldenFile("one_trader.sav");
    std::ofstream(SavePath(), std::ios::binary) << lastGood;
    const std::string temporary = std::string(kSaveFileName) + ".tmp-" + std::to_string(::getpid());
    fs::create_directory(dir + "/" + temporary);

    Run run(dir);
    const GameState atPrompt = run.game.st;
    run.h.keys.Press("Sc");
    int reads = 0;
    run.h.keys.onRead = [&] {
        ++reads;
        if (reads == 3) {  // the handler's pause
            EXPECT_EQ(run.h.display.Text(25, 16, 14), "DISK NOT READY");
            run.h.keys.Press("ab");
        }
        if (reads == 5) {
            EXPECT_EQ(run.h.display.Text(24, 1, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
            EXPECT_EQ(WriteSaveFile(run.game.st), WriteSaveFile(atPrompt));
            run.h.keys.Press("c");  // go on without saving
        }
    };
    run.UntilKeysEnd(Step::ContinueOrSave);
    EXPECT_GE(reads, 6);
    EXPECT_EQ(test::ReadBytes(SavePath()), lastGood);
    EXPECT_EQ(Entries(), (std::vector<std::string>{kSaveFileName, temporary}));
    EXPECT_EQ(run.h.display.Text(24, 1, 2), "? ");  // the trader's turn
}

TEST_F(SavedGameFilesTest, AGameSavedInOneRunLoadsInTheNext) {
    {
        Run first(dir);
        first.h.keys.Press("Sc");
        first.UntilKeysEnd(Step::ContinueOrSave);
    }
    Run second(dir);
    second.game.st = GameState{};
    second.game.armed = Handler::None;
    second.h.keys.Press("yyc");  // colour, continue, the disk key
    // Start-up reads the reference data from the working directory.
    std::ofstream(dir + "/QUANDAT1.DAT", std::ios::binary) << test::TestReference{}.Text();
    second.UntilKeysEnd(Step::TitleScreen);
    EXPECT_EQ(second.game.st.Year, 2);
    EXPECT_EQ(second.game.st.Quarter, 3);
    EXPECT_EQ(second.game.st.Cash(1), -40);
    EXPECT_EQ(second.game.st.TraderName(1), "ANN, X");
    EXPECT_EQ(second.h.display.Text(24, 1, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
}

}  // namespace
}  // namespace quandril
