// Every text leaves the programs through WriteVisible, so that a message
// added later cannot forget to show outside text instead of letting the
// terminal obey it. The sources are read for any other way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The code without its comments, character and string literals (kept as
// blanks, so that line numbers stay right).
std::string CodeOnly(const std::string& text) {
    std::string out = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool keep = c == '\n';
        switch (state) {
        case Code:
            if (c == '/' && next == '/') state = Line;
            else if (c == '/' && next == '*') state = Block;
            else if (c == '"') state = Str;
            else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) state = Chr;
            else continue;  // code stays
            break;
        case Line:
            if (c == '\n') state = Code;
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i + 1] = ' ';
                ++i;
                state = Code;
            }
            break;
        case Str:
        case Chr:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < text.size() && text[i + 1] != '\n') out[++i] = ' ';
                continue;
            }
            if (c == (state == Str ? '"' : '\'')) state = Code;
            break;
        }
        if (!keep) out[i] = ' ';
    }
    return out;
}

TEST(StandardStreams, CodeIsToldApartFromCommentsAndLiterals) {
    const std::string code = CodeOnly("a(stderr); // stderr\nb(\"stderr\\\"\", 'x', 1'000); /* stderr\n */ c(stdout);");
    EXPECT_EQ(code.find("stderr"), 2u);
    EXPECT_EQ(code.rfind("stderr"), 2u) << code;
    EXPECT_NE(code.find("c(stdout)"), std::string::npos) << code;
    EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), 2);
}

TEST(StandardStreams, OnlyWriteVisibleWritesToThem) {
    const std::regex way(
        R"(\b(std::)?(cout|cerr|clog|stdout|stderr|STDOUT_FILENO|STDERR_FILENO)\b)"
        R"(|\b(printf|fprintf|vprintf|vfprintf|dprintf|puts|fputs|putchar|fputc|putc|perror|fwrite|print|println)\s*\()"
        R"(|\bwrite\s*\(\s*[12]\s*,)");
    // The terminal's own bytes, which are no message, and the one way out.
    const std::map<std::string, std::set<std::string>> allowed = {
        {"core/visible_text.cpp", {"stdout", "stderr", "fwrite("}},
        // The screen goes to a descriptor of its own.
        {"platform/terminal/posix_terminal.cpp", {"STDOUT_FILENO"}},
        // The note for after the game is made visible when it is given and
        // written by the handlers.
        {"platform/posix/after_restore.cpp", {"STDOUT_FILENO", "STDERR_FILENO"}},
        {"platform/sound/native_speaker.cpp", {"STDOUT_FILENO"}},  // the bell
        {"platform/sound/sdl_speaker.cpp", {"STDOUT_FILENO", "STDERR_FILENO"}},  // /dev/null for the sound thread
        // The simulator's trace: the game's own screens, byte for byte.
        {"sim/sim_main.cpp", {"stdout", "fwrite("}},
    };
    const fs::path src = fs::path(QUANDRIL_SOURCE_DIR) / "src";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        const std::string name = fs::relative(entry.path(), src).generic_string();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string code = CodeOnly(std::string(std::istreambuf_iterator<char>(in), {}));
        const auto it = allowed.find(name);
        for (auto m = std::sregex_iterator(code.begin(), code.end(), way); m != std::sregex_iterator(); ++m) {
            std::string found = m->str();
            found.erase(std::remove_if(found.begin(), found.end(), [](char c) { return c == ' ' || c == '\t'; }), found.end());
            if (found.rfind("std::", 0) == 0) found = found.substr(5);
            if (it != allowed.end() && it->second.count(found)) continue;
            const auto at = static_cast<std::size_t>(m->position());
            if (at >= 7 && code.compare(at - 7, 7, "isatty(") == 0) continue;  // asks, writes nothing
            const auto line = std::count(code.begin(), code.begin() + m->position(), '\n') + 1;
            ADD_FAILURE() << name << ":" << line << ": " << found << ": write through WriteVisible (core/visible_text.h)";
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found under " << src;
}

}  // namespace
