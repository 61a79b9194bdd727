// The real binary's behaviour before it takes the terminal and when it
// cannot start: options, refusing to run without a terminal on both ends,
// and the reports it writes on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program with stdout and stderr in files. stdinTty: a fresh
// pseudo-terminal as standard input; otherwise /dev/null.
Outcome RunProgram(const std::vector<std::string>& args, bool stdinTty = false, const std::string& binary = QUANDRIL_BINARY) {
    const fs::path dir = fs::temp_directory_path() / ("quandril-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int master = -1, slave = -1;
    if (stdinTty && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = stdinTty ? slave : ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(dir / "out");
    r.err = Slurp(dir / "err");
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
    fs::remove_all(dir);
    return r;
}

// Runs the program in dir on a 40x25 pseudo-terminal with stderr in a file,
// answers the colour question, and waits for the program to end.
Outcome RunOnTerminal(const fs::path& dir, char answer, const std::vector<std::string>& args = {"--mute"}) {
    int master = -1;
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 40;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return {};
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::vector<char*> argv{const_cast<char*>(QUANDRIL_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(QUANDRIL_BINARY, argv.data());
        ::_exit(127);
    }
    std::string screen;
    bool answered = false;
    for (int waited = 0; waited < 200;) {  // 10 s at most
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) == 0) {
            ++waited;
            continue;
        }
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // the program closed the terminal: it has ended
        screen.append(buf, static_cast<std::size_t>(n));
        if (!answered && screen.find("COLOR MONITOR") != std::string::npos) {
            answered = ::write(master, &answer, 1) == 1;
        }
    }
    ::close(master);
    Outcome r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = screen;
    r.err = Slurp(dir / "err");
    return r;
}

// Every byte of a report is printable or a line end.
::testing::AssertionResult PrintableLines(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 || b >= 0x7F) && b != '\n') return ::testing::AssertionFailure() << "byte " << int(b) << " at " << i;
    }
    return ::testing::AssertionSuccess();
}

// Retitles the terminal, clears it, switches to the alternate screen, hides
// the cursor; the second writes the clipboard.
const char* const kHostile[] = {"6\x1b]0;PWNED\x07\x1b[2J\x1b[?1049h\x1b[?25l", "\x1b]52;c;cHduZWQ=\x07"};

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(TerminalProgram, RefusesToRunWithoutATerminalOnBothEnds) {
    for (bool stdinTty : {false, true}) {
        SCOPED_TRACE(stdinTty ? "stdin a terminal, stdout a file" : "stdin /dev/null");
        const Outcome r = RunProgram({}, stdinTty);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "") << "no escapes into the file";
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
    }
}

TEST(TerminalProgram, HelpAndVersionGoToStandardOutput) {
    const Outcome help = RunProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("QUANSAVE.DAT"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Outcome version = RunProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quandril ", 0), 0u) << version.out;
}

TEST(TerminalProgram, AnUnknownOptionPrintsTheUsageOnStandardErrorAndExits2) {
    const Outcome r = RunProgram({"--frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--frobnicate"), std::string::npos);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
}

TEST(TerminalProgram, ReportsShowTheControlBytesOfWhatTheyQuote) {
    for (const char* hostile : kHostile) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--seed", hostile}, {std::string("--") + hostile}}) {
            const Outcome r = RunProgram(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_TRUE(PrintableLines(r.err)) << r.err;
            EXPECT_NE(r.err.find("\\e]"), std::string::npos) << r.err;
        }
    }
}

// The usage text names the program's own files: a copy of the program in a
// directory of a hostile name shows its controls.
TEST(TerminalProgram, TheUsageShowsTheControlsOfTheProgramsOwnDirectory) {
    const fs::path root = fs::temp_directory_path() / ("quandril-usage-" + std::to_string(::getpid()));
    const fs::path copy = root / kHostile[0] / "bin" / "quandril";
    fs::create_directories(copy.parent_path());
    fs::copy_file(QUANDRIL_BINARY, copy);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"--frobnicate"}}) {
        const Outcome r = RunProgram(args, false, copy.string());
        const std::string& said = args[0] == "--help" ? r.out : r.err;
        EXPECT_TRUE(PrintableLines(said)) << said;
        EXPECT_NE(said.find("6\\e]0;PWNED\\x07\\e[2J"), std::string::npos) << said;
    }
    fs::remove_all(root);
}

TEST(TerminalProgram, ADamagedReferenceFileIsReportedWithItsControlBytesShown) {
    const fs::path dir = fs::temp_directory_path() / ("quandril-damaged-" + std::to_string(::getpid()));
    for (const char* hostile : kHostile) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "QUANDAT1.DAT", std::ios::binary) << "\"ZEN\",\"zen\",\"ELECTRONICS\"," << hostile << ",62\r\n";
        const Outcome r = RunOnTerminal(dir, 'n');
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(PrintableLines(r.err)) << r.err;
        EXPECT_NE(r.err.find("QUANDAT1.DAT"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\\e]"), std::string::npos) << r.err;
    }
    fs::remove_all(dir);
}

// --record given the saved game, a link or a directory by mistake: refused
// before the terminal is touched, and the file is as it was.
TEST(TerminalProgram, ARecordingReplacesNoOtherFile) {
    const fs::path dir = fs::temp_directory_path() / ("quandril-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "QUANSAVE.DAT", std::ios::binary) << " 1  3  2  100 \r\n";
    fs::create_symlink("QUANSAVE.DAT", dir / "link");
    for (const char* name : {"QUANSAVE.DAT", "link", "folder"}) {
        SCOPED_TRACE(name);
        const Outcome r = RunOnTerminal(dir, 'n', {"--mute", "--record", name});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "") << "nothing sent to the terminal";
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(std::string("quandril: ") + name + ": "), std::string::npos) << r.err;
        EXPECT_EQ(Slurp(dir / "QUANSAVE.DAT"), " 1  3  2  100 \r\n");
        EXPECT_TRUE(fs::is_symlink(dir / "link"));
    }
    fs::remove_all(dir);
}

// A recording whose times run past any clock is refused before anything is
// drawn.
TEST(TerminalProgram, ARecordingWithTimesPastAnyClockIsRefusedBeforeTheScreen) {
    const fs::path dir = fs::temp_directory_path() / ("quandril-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = Slurp(fs::path(QUANDRIL_BINARY).parent_path() / "QUANDAT1.DAT");
    std::uint64_t h = 14695981039346656037ull;  // the reference data's checksum, as recordings keep it
    for (const char c : data) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(h));
    std::ofstream(dir / "far.rec") << "quandril recording 1\nseed 1\nreference " << checksum
                                   << "\ncomputer 0\ncolour N\nr 9223372036854775807 13\n";
    const Outcome r = RunOnTerminal(dir, 'n', {"--mute", "--replay", "far.rec", "--replay-speed", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "") << "nothing drawn";
    EXPECT_NE(r.err.find("far.rec: not a recording of a game (line 6: "), std::string::npos) << r.err;
    fs::remove_all(dir);
}

}  // namespace
