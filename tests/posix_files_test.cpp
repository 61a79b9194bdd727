#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/terminal/posix_files.h"
#include "platform/terminal/program_files.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
protected:
    PosixFilesTest() {
        fs::remove_all(root);
        fs::create_directories(work);
        fs::create_directories(bin);
        fs::create_directories(root / "share" / "quandril");
    }
    ~PosixFilesTest() override { fs::remove_all(root); }

    static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path root = fs::temp_directory_path() /
                    ("quandril-files-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path work = root / "work";
    fs::path bin = root / "bin";
    PosixFiles files{work.string(), bin.string()};
};

TEST_F(PosixFilesTest, ReadsWholeFilesOfTheWorkingDirectory) {
    const std::string bytes("A\r\nB\0C\r\n", 8);
    Put(work / "QUANSAVE.DAT", bytes);
    EXPECT_EQ(files.read("QUANSAVE.DAT"), bytes);
    EXPECT_EQ(files.read("MISSING.DAT"), std::nullopt);
    fs::create_directory(work / "ADIR");
    EXPECT_EQ(files.read("ADIR"), std::nullopt);
}

TEST_F(PosixFilesTest, ShippedDataComesFromTheWorkingDirectoryThenBesideTheProgramThenTheDataDir) {
    std::string where;
    EXPECT_EQ(files.readShipped("QUANDAT1.DAT", where), std::nullopt);
    EXPECT_EQ(fs::path(where).lexically_normal(), (root / "share" / "quandril" / "QUANDAT1.DAT"))
        << "where names the last place tried";

    Put(root / "share" / "quandril" / "QUANDAT1.DAT", "installed");
    EXPECT_EQ(files.readShipped("QUANDAT1.DAT", where), "installed");
    Put(bin / "QUANDAT1.DAT", "beside");
    EXPECT_EQ(files.readShipped("QUANDAT1.DAT", where), "beside");
    EXPECT_EQ(where, (bin / "QUANDAT1.DAT").string());
    Put(work / "QUANDAT1.DAT", "own");
    EXPECT_EQ(files.readShipped("QUANDAT1.DAT", where), "own");
    EXPECT_EQ(where, (work / "QUANDAT1.DAT").string());
}

TEST_F(PosixFilesTest, AProgramInDebiansGamesLayoutReadsTheGamesDataDir) {
    fs::create_directories(root / "games");
    fs::create_directories(root / "share" / "games" / "quandril");
    Put(root / "share" / "quandril" / "QUANDAT1.DAT", "usual layout");
    PosixFiles games{work.string(), (root / "games").string()};
    std::string where;
    EXPECT_EQ(games.readShipped("QUANDAT1.DAT", where), std::nullopt) << "read " << where;
    Put(root / "share" / "games" / "quandril" / "QUANDAT1.DAT", "games layout");
    EXPECT_EQ(games.readShipped("QUANDAT1.DAT", where), "games layout");
    EXPECT_EQ(fs::path(where).lexically_normal(), root / "share" / "games" / "quandril" / "QUANDAT1.DAT");
}

TEST(ProgramFiles, TheBinarysDirectoryTellsTheLayout) {
    struct Case {
        const char* programDir;
        std::vector<std::string> dataDirs;
        const char* guide;  // nullptr: the source tree's
    };
    const Case cases[] = {
        {"/usr/games", {"/usr/games", "/usr/share/games/quandril"}, "/usr/share/doc/quandril/investors-guide.md"},
        {"/opt/q/bin/", {"/opt/q/bin", "/opt/q/share/quandril"}, "/opt/q/share/doc/quandril/investors-guide.md"},
        {"/bin", {"/bin", "/share/quandril"}, "/share/doc/quandril/investors-guide.md"},
        {"/src/q/build", {"/src/q/build", "/src/q/share/quandril"}, nullptr},
        {"", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programDir);
        const ProgramFiles files = LocateProgramFiles(c.programDir);
        EXPECT_EQ(files.dataDirs, c.dataDirs);
        if (c.guide) {
            EXPECT_EQ(files.guide, c.guide);
        } else {
            EXPECT_EQ(files.guide, QUANDRIL_SOURCE_DIR "/docs/investors-guide.md");
        }
    }
}

TEST_F(PosixFilesTest, WriteReplacingCreatesAndReplacesWithoutLeftovers) {
    files.writeReplacing("QUANSAVE.DAT", "first\r\n");
    EXPECT_EQ(Get(work / "QUANSAVE.DAT"), "first\r\n");
    files.writeReplacing("QUANSAVE.DAT", "second");
    EXPECT_EQ(Get(work / "QUANSAVE.DAT"), "second");
    files.writeReplacing("QUANSAVE.DAT", "");
    EXPECT_EQ(Get(work / "QUANSAVE.DAT"), "");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"QUANSAVE.DAT"});
}

TEST_F(PosixFilesTest, AFailedWriteThrowsAndLeavesWhatWasThere) {
    // A directory cannot be renamed over, whatever the permissions.
    fs::create_directory(work / "QUANSAVE.DAT");
    Put(work / "QUANSAVE.DAT" / "inside", "kept");
    EXPECT_THROW(files.writeReplacing("QUANSAVE.DAT", "new"), FileFailure);
    EXPECT_EQ(Get(work / "QUANSAVE.DAT" / "inside"), "kept");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"QUANSAVE.DAT"}) << "the temporary file is gone";

    PosixFiles nowhere((root / "no-such-dir").string(), bin.string());
    try {
        nowhere.writeReplacing("QUANSAVE.DAT", "x");
        FAIL() << "no exception";
    } catch (const FileFailure& e) {
        EXPECT_NE(std::string(e.what()).find("QUANSAVE.DAT"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quandril
