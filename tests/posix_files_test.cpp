#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/terminal/posix_files.h"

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

// Runs a check in a child process, so that a read that blocks or fills the
// memory fails the test instead of hanging it or exhausting the machine.
bool PassesInAChild(const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(10);
#ifndef __SANITIZE_ADDRESS__
        const rlimit memory{rlim_t{2} << 30, rlim_t{2} << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        bool passed = false;
        try {
            passed = check();
        } catch (...) {
        }
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(PosixFilesTest, OnlyRegularFilesUpToTheBoundAreRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a file above the bound",
         [](const fs::path& p) {
             Put(p, "");
             fs::resize_file(p, kMaxFileBytes + 1);
         }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
    };
    Put(bin / "QUANDAT1.DAT", "shipped");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"QUANSAVE.DAT", "QUANDAT1.DAT"}) c.make(work / name);
        EXPECT_TRUE(PassesInAChild([&] {
            std::string where;
            // A file that is there but cannot be read is reported, not passed over.
            return files.read("QUANSAVE.DAT") == std::nullopt &&
                   files.readShipped("QUANDAT1.DAT", where) == std::nullopt && where == (work / "QUANDAT1.DAT").string();
        }));
        for (const char* name : {"QUANSAVE.DAT", "QUANDAT1.DAT"}) fs::remove(work / name);
    }
    Put(work / "QUANSAVE.DAT", "");
    fs::resize_file(work / "QUANSAVE.DAT", kMaxFileBytes);
    EXPECT_EQ(files.read("QUANSAVE.DAT"), std::string(kMaxFileBytes, '\0')) << "the bound itself is read";
    fs::create_symlink(work / "QUANSAVE.DAT", work / "LINK.DAT");
    EXPECT_EQ(files.read("LINK.DAT")->size(), kMaxFileBytes) << "a link to a regular file is read";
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
