// The file a game is recorded into: it takes the place of nothing but an
// earlier recording, and only once the game has read a key.
#include "platform/posix/recording_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/portable/key_recording.h"
#include "support/full_disk.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, so that the real files left in it can be checked. header
// is the start of a valid recording, to which the tests append key lines to build the expected
// content.
class RecordingFileTest : public ::testing::Test {
protected:
    RecordingFileTest() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RecordingFileTest() override { fs::remove_all(dir); }
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Only the given names are in the directory: no temporary file is left.
    ::testing::AssertionResult Holds(std::initializer_list<const char*> names) const {
        // Names in a directory are unique, so if each entry is on the list and the counts agree,
        // the two sets are equal. The list must hold no name twice.
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            ++n;
            if (std::find_if(names.begin(), names.end(), [&](const char* x) { return e.path().filename() == x; }) == names.end())
                return ::testing::AssertionFailure() << "also " << e.path();
        }
        if (n != names.size()) return ::testing::AssertionFailure() << n << " files";
        return ::testing::AssertionSuccess();
    }
    fs::path dir = fs::temp_directory_path() / ("quandril-recfile-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string header = RecordingHeader(1, 2, {}, 0);
};

TEST_F(RecordingFileTest, WhatIsRefusedAndWhy) {
    const std::string recording = header + "r 5 110\n";
    std::ofstream(dir / "QUANSAVE.DAT") << " 1  3  2  100 \r\n";
    std::ofstream(dir / "old.rec") << recording;
    std::ofstream(dir / "empty");
    // The target is relative and so resolved within dir. It is a valid recording, which shows that
    // the link itself is the reason for the refusal.
    fs::create_symlink("old.rec", dir / "link.rec");
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* says;  // "" when the file may be written
    } cases[] = {
        {"QUANSAVE.DAT", "is not a recording"},
        {"empty", "is not a recording"},
        {"link.rec", "symbolic link"},
        {"folder", "not a regular file"},
        {"fifo", "not a regular file"},
        {"nowhere/new.rec", "no directory"},
        {"old.rec", ""},
        {"new.rec", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Open alone must change nothing: file is destroyed at the end of each round with nothing
        // written, and the contents are compared after the loop.
        const auto file = RecordingFile::Open((dir / c.name).string(), error);
        EXPECT_EQ(file == nullptr, c.says[0] != '\0') << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        if (!file) {
            // Searching back from position 0 can match a prefix only: the error has to start with
            // the path as it was given.
            EXPECT_EQ(error.rfind((dir / c.name).string() + ": ", 0), 0u) << error;
        }
    }
    EXPECT_EQ(Get(dir / "QUANSAVE.DAT"), " 1  3  2  100 \r\n");
    EXPECT_EQ(Get(dir / "old.rec"), recording);
    EXPECT_TRUE(fs::is_symlink(dir / "link.rec"));
}

TEST_F(RecordingFileTest, AnEarlierRecordingIsReplacedOnlyAtTheFirstKey) {
    std::ofstream(dir / "old.rec") << header << "r 5 110\n";
    const std::string earlier = Get(dir / "old.rec");
    std::string error;
    auto file = RecordingFile::Open((dir / "old.rec").string(), error);
    ASSERT_TRUE(file) << error;
    // The new recording differs from the old one in its header, so the comparisons below can tell
    // which of the two is in place.
    file->Write(RecordingHeader(9, 9, {ComputerLevel::Normal}, 'Y'));
    file->Write("f 0\n");
    file->Write("p 3 -1\n");  // a poll that found nothing is no key
    EXPECT_FALSE(file->placed());
    EXPECT_EQ(Get(dir / "old.rec"), earlier);
    EXPECT_TRUE(Holds({"old.rec"}));

    // 110 is a key, unlike the -1 above, so this line puts the recording in place together with
    // the lines written before it; later lines go on to the same file.
    file->Write("p 4 110\n");
    EXPECT_TRUE(file->placed());
    file->Write("r 9 13\n");
    EXPECT_EQ(Get(dir / "old.rec"), RecordingHeader(9, 9, {ComputerLevel::Normal}, 'Y') + "f 0\np 3 -1\np 4 110\nr 9 13\n");
    EXPECT_TRUE(Holds({"old.rec"}));
}

TEST_F(RecordingFileTest, AGameThatNeverReadsAKeyLeavesNothing) {
    {
        // Leaving this block destroys file before the directory is checked, and by then whatever
        // was written without a key has to be gone.
        std::string error;
        auto file = RecordingFile::Open((dir / "new.rec").string(), error);
        ASSERT_TRUE(file) << error;
        file->Write(header);
        file->Write("f 0\n");
    }
    EXPECT_TRUE(Holds({}));
    std::string error;
    auto file = RecordingFile::Open((dir / "new.rec").string(), error);
    file->Write(header);
    file->Write("r 1 110\n");
    EXPECT_EQ(Get(dir / "new.rec"), header + "r 1 110\n");
    EXPECT_TRUE(Holds({"new.rec"}));
}

// A file made under the new name while the game waited for its first key
// is not replaced: the recording stays under its temporary name.
TEST_F(RecordingFileTest, ANewNameTakesThePlaceOfNoFileMadeMeanwhile) {
    std::string error;
    auto file = RecordingFile::Open((dir / "new.rec").string(), error);
    ASSERT_TRUE(file) << error;
    // Made after Open found the name free, so no check made there could see it; the collision has
    // to be noticed when the first key would put the recording in place.
    std::ofstream(dir / "new.rec") << "meanwhile\n";
    file->Write(header);
    file->Write("r 1 110\n");
    EXPECT_EQ(Get(dir / "new.rec"), "meanwhile\n");
    // The lines are kept, header included, under the temporary name, which ends in this process's
    // id.
    const fs::path temp = dir / ("new.rec.tmp-" + std::to_string(::getpid()));
    EXPECT_EQ(Get(temp), header + "r 1 110\n");
}

// What f writes on standard error.
template <typename F>
std::string StandardErrorOf(F&& f) {
    const fs::path file = fs::temp_directory_path() / ("quandril-recfile-stderr-" + std::to_string(::getpid()));
    // The redirection is made on the descriptor, not on a stream, so that output is caught
    // whichever way f writes it. The duplicate keeps the old target and is put back before the
    // file is read.
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    f();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::ifstream in(file, std::ios::binary);
    std::string said(std::istreambuf_iterator<char>(in), {});
    fs::remove(file);
    return said;
}

// A full disk ends the recording, said, and never leaves a cut file in the
// recording's place: full from the start, an earlier recording stays as it
// was; filled during the game, the file ends with the last whole line.
TEST_F(RecordingFileTest, AFullDiskLeavesNoCutFileInPlace) {
    test::FullDisk full("quandril-recfile-full");
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
    const fs::path path = full.dir() / "game.rec";
    const std::string earlier = header + "r 5 110\n";
    const std::string temp = path.string() + ".tmp-" + std::to_string(::getpid());
    const std::string big(64 * 1024, 'k');  // a line no nearly full disk takes
    {
        SCOPED_TRACE("full at the start");
        std::ofstream(path) << earlier;
        full.Fill();
        std::string error;
        auto file = RecordingFile::Open(path.string(), error);
        ASSERT_TRUE(file) << error;
        // Three writes, one message: after the first has failed, the later ones have to do nothing
        // and say nothing.
        const std::string said = StandardErrorOf([&] {
            file->Write(header + big + "\n");
            file->Write("r 1 110\n");
            file->Write("r 2 13\n");
        });
        EXPECT_FALSE(file->placed());
        EXPECT_EQ(said, "quandril: " + temp + ": cannot write: No space left on device; " + path.string() +
                            " is left as it was\n");
        EXPECT_EQ(Get(path), earlier);
        EXPECT_FALSE(fs::exists(temp));
        // Room is made and the earlier recording removed, so the second half starts with a free
        // name.
        full.Free();
        fs::remove(path);
    }
    {
        SCOPED_TRACE("filled during the game");
        std::string error;
        auto file = RecordingFile::Open(path.string(), error);
        ASSERT_TRUE(file) << error;
        file->Write(header);
        file->Write("r 1 110\n");
        ASSERT_TRUE(file->placed());
        full.Fill();
        const std::string said = StandardErrorOf([&] {
            // Part of this line may reach the disk before the error, and it has to be cut off
            // again: the file must end after "r 1 110".
            file->Write("r 2 " + big + "\n");
            file->Write("r 3 13\n");
        });
        // Unlike in the first half, the file is already in place, so the message gives the
        // recording's own path, not the temporary one.
        EXPECT_EQ(said, "quandril: " + path.string() +
                            ": cannot write: No space left on device; the recording ends where the disk was full\n");
        full.Free();
        file->Write("r 4 13\n");  // room again, but the recording has ended
        EXPECT_EQ(Get(path), header + "r 1 110\n");
    }
}

}  // namespace
}  // namespace quandril
