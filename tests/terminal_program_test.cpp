// The real binary's behaviour before it takes the terminal: options, and
// refusing to run without a terminal on both ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
Outcome RunProgram(const std::vector<std::string>& args, bool stdinTty = false) {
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
        std::vector<char*> argv{const_cast<char*>(QUANDRIL_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(QUANDRIL_BINARY, argv.data());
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

}  // namespace
