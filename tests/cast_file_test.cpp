// The asciicast a game is written to with --cast: its lines, and the file
// rules it shares with a recording of keys.
#include "platform/posix/cast_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/portable/key_recording.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

TEST(CastFile, LinesAreJsonOfTheBytesAsSent) {
    EXPECT_EQ(CastHeader(120, 40, 1700000000),
              "{\"version\": 2, \"width\": 120, \"height\": 40, \"timestamp\": 1700000000, \"title\": \"Quandril\"}\n");
    struct Case {
        std::string_view bytes;
        const char* json;
    };
    for (const Case& c : {Case{"\x1b[2J\x1b[8;2HQ", R"("\u001b[2J\u001b[8;2HQ")"},
                          Case{"\"\\\r\n\b\x7f", R"("\"\\\u000d\u000a\u0008\u007f")"},
                          Case{"\u2550\u2592 $", "\"\u2550\u2592 $\""},
                          // Bytes of no character, a character cut short.
                          Case{"\xff" "a\xe2\x95", R"("\ufffda\ufffd\ufffd")"}}) {
        EXPECT_EQ(JsonString(c.bytes), c.json);
    }
    EXPECT_EQ(CastEvent(1.5, 'o', "ab"), "[1.500000, \"o\", \"ab\"]\n");
    EXPECT_EQ(CastEvent(0.0000004, 'r', "80x25"), "[0.000000, \"r\", \"80x25\"]\n");
}

// It replaces an earlier cast only; nothing else, never through a link;
// and nothing is on the disk before the first screen.
TEST(CastFile, TakesThePlaceOfNothingButACast) {
    const fs::path dir = fs::temp_directory_path() / ("quandril-cast-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string oldCast = CastHeader(40, 25, 1) + CastEvent(0, 'o', "x");
    std::ofstream(dir / "old.cast") << oldCast;
    std::ofstream(dir / "game.rec") << RecordingHeader(1, 2, {}, 0);
    std::ofstream(dir / "QUANSAVE.DAT") << " 1  3 \r\n";
    fs::create_symlink("old.cast", dir / "link.cast");
    for (const auto& [name, says] : std::initializer_list<std::pair<const char*, const char*>>{
             {"game.rec", "is not a cast of a game (asciicast), and --cast replaces no other file"},
             {"QUANSAVE.DAT", "is not a cast"},
             {"link.cast", "symbolic link"}}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(CastRecorder::Open((dir / name).string(), 40, 25, error), nullptr);
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    std::string error;
    {
        auto cast = CastRecorder::Open((dir / "old.cast").string(), 80, 25, error);
        ASSERT_NE(cast, nullptr) << error;
        std::ifstream in(dir / "old.cast");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldCast) << "changed before the first screen";
        cast->Output("\x1b[HQ");
        cast->Resized(100, 30);
    }
    std::ifstream in(dir / "old.cast");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": ", 0), 0u) << lines[0];
    // Autowrap off first: the screen's bytes write into the last column.
    EXPECT_NE(lines[1].find(", \"o\", \"\\u001b[?7l\\u001b[HQ\"]"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(", \"r\", \"100x30\"]"), std::string::npos) << lines[2];
    // Last, the viewer's terminal put back as the game's exit puts it.
    EXPECT_NE(lines[3].find(", \"o\", " + JsonString("\x1b[0m\x1b[?7h\x1b[?25h") + "]"), std::string::npos) << lines[3];
    EXPECT_LE(std::stod(lines[2].substr(1)), std::stod(lines[3].substr(1))) << "out of order";
    std::ifstream rec(dir / "game.rec");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(rec), {}), RecordingHeader(1, 2, {}, 0));
    EXPECT_TRUE(fs::is_symlink(dir / "link.cast"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quandril
