#include "platform/posix/score_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/posix/posix_files.h"

namespace quandril {

namespace {

// mkdir -p: every missing directory of the path.
bool MakeDirectories(const std::string& dir, int& err) {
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

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The directory and the name of a path.
std::pair<std::string, std::string> Split(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

constexpr const char* kNoPlace =
    "neither XDG_DATA_HOME (a full path) nor HOME is set: set one of them to keep the hall of fame";

// Where the table really is: a symbolic link is written through to its
// target (which may not be there yet), so that the link stays. "" when the
// links lead into no directory, or round in a loop (err says why).
std::string Resolved(const std::string& path, int& err) {
    constexpr int kMostLinks = 40;  // as the kernel follows
    std::string at = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            struct stat dir {};
            if (::stat(Split(at).first.c_str(), &dir) != 0) {
                err = errno;
                return {};
            }
            if (!S_ISDIR(dir.st_mode)) {
                err = ENOTDIR;
                return {};
            }
            return at;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0) {
            err = errno;
            return {};
        }
        const std::string next(target, static_cast<std::size_t>(n));
        at = next[0] == '/' ? next : Split(at).first + "/" + next;
    }
    err = ELOOP;
    return {};
}

// A damaged table is set aside under the first free name of
// path.bad, path.bad.1, path.bad.2, ...: no earlier copy is overwritten.
// The name it was kept under, or "" (err says why).
std::string SetAside(const std::string& path, int& err) {
    constexpr int kMostCopies = 10000;  // a bound, not a limit anyone reaches
    for (int n = 0; n < kMostCopies; ++n) {
        std::string bad = path + ".bad";
        if (n > 0) bad.append(".").append(std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, bad.c_str(), RENAME_NOREPLACE) == 0) return bad;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            err = errno;
            return {};
        }
        // A file system without the flag: under the lock nobody else renames here.
        if (Exists(bad)) continue;
        if (::rename(path.c_str(), bad.c_str()) == 0) return bad;
        err = errno;
        return {};
    }
    err = EEXIST;
    return {};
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

ScoreFile::ScoreFile(std::string path) : path_(std::move(path)) {}

std::optional<std::vector<ScoreEntry>> ScoreFile::Read(std::string& problem) const {
    if (path_.empty()) {
        problem = std::string("no place for the hall of fame: ") + kNoPlace;
        return std::nullopt;
    }
    const auto text = ReadWholeFile(path_);
    if (!text) {
        if (!Exists(path_)) return std::vector<ScoreEntry>{};
        problem = path_ + ": cannot be read";
        return std::nullopt;
    }
    auto table = ParseScores(*text, problem);
    if (!table) problem = path_ + ": not a hall of fame (" + problem + ")";
    return table;
}

std::string ScoreFile::Record(const std::vector<ScoreEntry>& results) {
    if (path_.empty()) return std::string("the game's results were not recorded: ") + kNoPlace;
    const std::string cannot = path_ + ": the game's results were not recorded: ";
    int err = 0;
    if (!MakeDirectories(Split(path_).first, err)) return cannot + Split(path_).first + ": " + std::strerror(err);
    const ScoresLock lock(path_ + ".lock");
    if (lock.error() != 0) return cannot + "cannot lock " + path_ + ".lock: " + std::strerror(lock.error());

    const std::string target = Resolved(path_, err);
    if (target.empty()) return cannot + "a symbolic link that leads nowhere: " + std::strerror(err);
    const auto [dir, name] = Split(target);
    PosixFiles files(dir, "");
    const std::optional<std::string> old = files.read(name);
    std::string said;
    ScoreUpdate update = UpdateScores(old, results);
    if (!old && Exists(target)) update.problem = "it cannot be read";  // set aside as well
    if (!update.problem.empty()) {
        const std::string bad = SetAside(target, err);
        if (bad.empty()) return cannot + "cannot set the damaged table aside: " + std::strerror(err);
        said = path_ + ": damaged (" + update.problem + "); kept as " + bad + ", a fresh hall of fame is started";
    }
    try {
        files.writeReplacing(name, update.text);
    } catch (const FileFailure& e) {
        return cannot + e.what();
    }
    return said;
}

}  // namespace quandril
