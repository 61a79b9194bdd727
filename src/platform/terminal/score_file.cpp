/*
 * Keeps the hall of fame in a text file that several running games may share. Reading parses the
 * table as it stands. Recording creates the directory, takes a lock, reads the old table, merges
 * in the new results and replaces the file, in that order. Failures come back as message text, not
 * as exceptions.
 */
#include "platform/terminal/score_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/terminal/posix_files.h"

namespace quandril {

namespace {

// mkdir -p: every missing directory of the path.
bool MakeDirectories(const std::string& dir, int& err) {
    // Starts at 1 so that a leading slash never yields an empty part: "/a/b" makes "/a" at 2 and
    // "/a/b" at 4, the end of the string.
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    return true;
}

// lstat does not follow links, so a dangling symlink counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// An exclusive flock on a file of its own beside the table: the table itself
// is renamed over, so a lock on it would not hold across the replacement.
class ScoresLock {
public:
    explicit ScoresLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            err_ = errno;
            return;
        }
        // Blocks until another holder lets go; a signal only restarts the wait.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            err_ = errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~ScoresLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    ScoresLock(const ScoresLock&) = delete;
    ScoresLock& operator=(const ScoresLock&) = delete;
    int error() const { return fd_ < 0 ? err_ : 0; }

private:
    int fd_ = -1;
    int err_ = 0;
};

}  // namespace

std::string ScoresPath(const char* xdgDataHome, const char* home) {
    // Only an absolute XDG_DATA_HOME counts; a relative one falls back to HOME, as desktops agree.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/quandril/scores";
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/quandril/scores";
    return {};
}

ScoreFile::ScoreFile(std::string path) : path_(std::move(path)) {
    const auto slash = path_.rfind('/');
    // "scores" gives ".", "/scores" gives "/", and "/a/scores" gives "/a".
    dir_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::optional<std::vector<ScoreEntry>> ScoreFile::Read(std::string& problem) const {
    PosixFiles files(dir_, "");
    const auto text = files.read(name_);
    if (!text) {
        // No table yet is an empty hall of fame, not a problem.
        if (!Exists(path_)) return std::vector<ScoreEntry>{};
        problem = path_ + ": cannot be read";
        return std::nullopt;
    }
    auto table = ParseScores(*text, problem);
    if (!table) problem = path_ + ": not a hall of fame (" + problem + ")";
    return table;
}

std::string ScoreFile::Record(const std::vector<ScoreEntry>& results) {
    const std::string cannot = path_ + ": the game's results were not recorded: ";
    int err = 0;
    if (!MakeDirectories(dir_, err)) return cannot + dir_ + ": " + std::strerror(err);
    // Needs the directory made above, and is held until return: two games ending together would
    // otherwise both read the old table, and the later write would drop the earlier one's results.
    const ScoresLock lock(path_ + ".lock");
    if (lock.error() != 0) return cannot + "cannot lock " + path_ + ".lock: " + std::strerror(lock.error());

    PosixFiles files(dir_, "");
    const std::optional<std::string> old = files.read(name_);
    std::string said;
    ScoreUpdate update = UpdateScores(old, results);
    // A missing and an unreadable table both leave old empty; only the file's existence tells them
    // apart.
    if (!old && Exists(path_)) update.problem = "it cannot be read";  // set aside as well
    if (!update.problem.empty()) {
        const std::string bad = path_ + ".bad";
        // Must come before the write, which would otherwise replace the damaged table.
        if (::rename(path_.c_str(), bad.c_str()) != 0) return cannot + "cannot set the damaged table aside: " + std::strerror(errno);
        said = path_ + ": damaged (" + update.problem + "); kept as " + bad + ", a fresh hall of fame is started";
    }
    try {
        files.writeReplacing(name_, update.text);
    } catch (const FileFailure& e) {
        return cannot + e.what();
    }
    // Empty when there is nothing to tell; the notice about a damaged table also comes with
    // recorded results.
    return said;
}

}  // namespace quandril
