/*
 * Exercises PosixFiles on real directories, a throwaway tree with a work and a bin directory.
 * Reads are checked against missing, special and oversized files, shipped data against the order
 * in which its places are tried, and saves against what they leave behind, including other
 * processes' temporary files. LocateProgramFiles is checked as a mapping from the program's
 * directory to paths. Cases that could block or exhaust memory run in a forked child, which
 * reports through its exit status.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/posix/posix_files.h"
#include "platform/posix/program_files.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

// The member initialisers below run before the constructor's body, so files is built from paths
// whose directories may not exist yet. The tree is also wiped at the start, since a run cut short
// can leave one behind.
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

    // The process id and test name keep tests that run at the same time apart. root has to be
    // declared before work, bin and files, which are initialised from it.
    fs::path root = fs::temp_directory_path() /
                    ("quandril-files-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path work = root / "work";
    fs::path bin = root / "bin";
    PosixFiles files{work.string(), bin.string()};
};

TEST_F(PosixFilesTest, ReadsWholeFilesOfTheWorkingDirectory) {
    // The length is given because the text holds a NUL: without it the string would stop after the
    // fourth byte, and reading past a NUL would not be put to the test.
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
        // 2 << 30 is 2 GiB of address space; an allocation beyond it fails in the child.
        // AddressSanitizer reserves far more than that for itself, so its builds run without the
        // limit.
        const rlimit memory{rlim_t{2} << 30, rlim_t{2} << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        bool passed = false;
        // An exception must not leave this function in the child, which would go on as a second
        // copy of the test program; it counts as not passed.
        try {
            passed = check();
        } catch (...) {
        }
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, as by the alarm after 10 seconds, has not exited and so counts as
    // failed.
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
    // Bait in the next place searched: if readShipped passed over the unusable file in work, it
    // would return this text.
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

    // The copies are added from the last place tried to the first, so each new one has to win over
    // those already there.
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
    // This is the place for a program in bin; one in a directory called games must not find it.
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
        const char* guide;
    };
    // A trailing slash is dropped, and for /bin the parent is the root, so the result is
    // /share/quandril with a single slash.
    const Case cases[] = {
        {"/usr/games", {"/usr/games", "/usr/share/games/quandril"}, "/usr/share/doc/quandril/investors-guide.md"},
        {"/opt/q/bin/", {"/opt/q/bin", "/opt/q/share/quandril"}, "/opt/q/share/doc/quandril/investors-guide.md"},
        {"/bin", {"/bin", "/share/quandril"}, "/share/doc/quandril/investors-guide.md"},
        // The build tree: the guide's copy beside the binary, no path of the sources.
        {"/src/q/build", {"/src/q/build", "/src/q/share/quandril"}, "/src/q/build/investors-guide.md"},
        {"", {}, "investors-guide.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programDir);
        const ProgramFiles files = LocateProgramFiles(c.programDir);
        EXPECT_EQ(files.dataDirs, c.dataDirs);
        EXPECT_EQ(files.guide, c.guide);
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

// A process id that was in use and is free now.
pid_t DeadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    // The child has been reaped by now; as a zombie it would still hold its id, and signalling it
    // would succeed.
    return pid;
}

TEST_F(PosixFilesTest, ASaveRemovesTheTemporaryFilesOfProcessesThatAreGone) {
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getppid());
    // The suffix has to be exactly a process id: a leading zero, a sign, trailing letters, no
    // digits, or 99999999999, too large for a 32-bit id, make it a foreign name. So does another
    // file name or .TMP in capitals. Such files stay even when the number belongs to a dead
    // process.
    const std::vector<std::string> kept = {
        "QUANSAVE.DAT.tmp-" + live,          // a live process is saving
        "QUANSAVE.DAT.tmp-1",                // init: alive, and not ours to signal
        "QUANSAVE.DAT.tmp-0" + dead,         // not a name the game writes
        "QUANSAVE.DAT.tmp-+" + dead,
        "QUANSAVE.DAT.tmp-" + dead + "x",
        "QUANSAVE.DAT.tmp-",
        "QUANSAVE.DAT.tmp-99999999999",
        "OTHER.DAT.tmp-" + dead,
        "QUANSAVE.DAT.TMP-" + dead,
        "xQUANSAVE.DAT.tmp-" + dead,
    };
    for (const std::string& name : kept) Put(work / name, "kept");
    Put(work / ("QUANSAVE.DAT.tmp-" + dead), "stale");
    fs::create_directory(work / ("QUANSAVE.DAT.tmp-" + std::to_string(DeadPid())));  // not a file the game writes

    files.writeReplacing("QUANSAVE.DAT", "saved");
    EXPECT_EQ(Get(work / "QUANSAVE.DAT"), "saved");
    std::vector<std::string> expected = kept;
    expected.push_back("QUANSAVE.DAT");
    std::vector<std::string> left;
    for (std::string name : Leftovers())
        if (!fs::is_directory(work / name)) left.push_back(name);
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(Leftovers().size(), expected.size() + 1) << "the directory stays";
    for (const std::string& name : kept) EXPECT_EQ(Get(work / name), "kept") << name;
}

TEST_F(PosixFilesTest, AFailedWriteThrowsAndLeavesWhatWasThere) {
    // A directory cannot be renamed over, whatever the permissions.
    fs::create_directory(work / "QUANSAVE.DAT");
    // The content makes the directory impossible to replace by a rename, and shows afterwards that
    // the failed save did not empty it.
    Put(work / "QUANSAVE.DAT" / "inside", "kept");
    EXPECT_THROW(files.writeReplacing("QUANSAVE.DAT", "new"), FileFailure);
    EXPECT_EQ(Get(work / "QUANSAVE.DAT" / "inside"), "kept");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"QUANSAVE.DAT"}) << "the temporary file is gone";

    // Here the failure comes earlier: there is no directory to hold even a temporary file. The
    // message has to name the file asked for.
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
