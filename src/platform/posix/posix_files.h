#pragma once
// The Files port on POSIX: the working directory, the shipped copy of the
// reference data, and saves that replace a file whole or not at all. Only
// regular files are read, without ever blocking.
#include <signal.h>

#include <cstddef>
#include <string>

#include "core/ports.h"

namespace quandril {

// Far above any real saved game or reference data file. A larger file (a
// device, a runaway file) cannot be read.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

// Ctrl-C (and the other signals that end the program) wait while one of
// these lives: a file being replaced ends up whole or untouched.
class TerminationDeferred {
public:
    TerminationDeferred();
    ~TerminationDeferred();
    TerminationDeferred(const TerminationDeferred&) = delete;
    TerminationDeferred& operator=(const TerminationDeferred&) = delete;

private:
    sigset_t old_;
};

// A save killed between creating its temporary file and the rename leaves
// the file behind. This removes the ones beside target of processes that no
// longer exist; a process that is alive (or that this one may not signal)
// keeps its file. Each save does it first, and a new game's hangup save.
void RemoveStaleTemps(const std::string& target);

// The directory of the running executable, empty when it cannot be told.
std::string ProgramDirectory();

// A whole regular file of at most kMaxFileBytes, read without blocking, or
// nullopt when it cannot be read (missing, not a regular file, too big, an
// I/O error).
std::optional<std::string> ReadWholeFile(const std::string& path);

class PosixFiles final : public Files {
public:
    // The working directory and the directory of the running executable.
    PosixFiles();
    PosixFiles(std::string workDir, std::string programDir);

    std::optional<std::string> read(const std::string& name) override;
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override;
    void writeReplacing(const std::string& name, const std::string& bytes) override;

private:
    std::string inWorkDir(const std::string& name) const;

    std::string workDir_;
    std::string programDir_;
};

}  // namespace quandril
