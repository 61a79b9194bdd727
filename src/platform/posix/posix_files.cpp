/*
 * Reads whole files with a size limit and replaces them so that the name holds either the old
 * bytes or the new, never a part. Writing goes through a temporary file beside the target, flushed
 * and then renamed over it, with the terminating signals held back throughout. The temporary name
 * carries the process id, by which RemoveStaleTemps tells leftovers of dead processes from files
 * in use. After a read or a write, NoteOwnFile tells the hangup save that the file is this run's
 * own. Failed reads return nullopt; failed writes throw FileFailure.
 */
#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/visible_text.h"
#include "platform/posix/hangup_save.h"
#include "platform/posix/program_files.h"

namespace quandril {

namespace {

// Missing lets readShipped try its next place; Refused ends the search there.
enum class ReadOutcome { Read, Missing, Refused };

// Only a regular file of at most kMaxFileBytes is read. A FIFO would block
// the open or the read for good and a device (a link to /dev/zero) would
// fill the memory, so neither is ever opened: stat says what the name is,
// and fstat checks again what was opened.
ReadOutcome ReadRegularFile(const std::string& path, std::string& bytes) {
    struct stat info {};
    // ENOTDIR, where a part of the path is a file and not a directory, counts as missing too.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Refused;
    if (!S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(kMaxFileBytes)) return ReadOutcome::Refused;
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since the stat,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Refused;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);  // not swapped since the stat
    bytes.clear();
    char buf[8192];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
            // Checked after every block, so a growing file passes the limit by at most one buf
            // before it is refused.
            ok = bytes.size() <= kMaxFileBytes;  // it grew while being read
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;  // an I/O error
        }
    }
    ::close(fd);
    // On Refused, bytes may hold a part of the file; callers must not use it.
    return ok ? ReadOutcome::Read : ReadOutcome::Refused;
}

std::optional<std::string> ReadWhole(const std::string& path) {
    std::string bytes;
    if (ReadRegularFile(path, bytes) != ReadOutcome::Read) return std::nullopt;
    return bytes;
}

// The error number is a parameter because the callers' clean-up, close and unlink, may change
// errno.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw FileFailure(VisibleText(path) + ": " + what + ": " + std::strerror(err));
}

constexpr std::string_view kTempMark = ".tmp-";

std::string TempName(const std::string& target, pid_t pid) { return target + std::string(kTempMark) + std::to_string(pid); }

// The process id in a temporary file's name, written as TempName writes it
// (no sign, no leading zero); 0 when it is anything else.
pid_t PidOfTempName(std::string_view tail) {
    // Ten digits are enough for the largest int, and from_chars reports those that overflow.
    // "1234" gives 1234; "0123", "12a" and "-5" give 0. The caller hands the result to kill, where
    // 0 or a negative number would mean a process group.
    if (tail.empty() || tail.size() > 10 || tail[0] == '0') return 0;
    int pid = 0;
    const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), pid);
    if (ec != std::errc() || end != tail.data() + tail.size() || pid <= 0) return 0;
    return pid;
}

}  // namespace

void RemoveStaleTemps(const std::string& target) {
    const auto slash = target.rfind('/');
    // "save" is looked for in ".", "/save" in "/" and "a/save" in "a", each time by names starting
    // with "save.tmp-".
    const std::string dirPath = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kTempMark);
    DIR* dir = ::opendir(dirPath.c_str());
    // Clearing up is only an attempt: a directory that cannot be listed does not stop the save.
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const pid_t pid = PidOfTempName(name.substr(prefix.size()));
        if (pid == 0 || pid == ::getpid()) continue;
        // Signal 0 is not delivered; it only asks whether the process exists. Only ESRCH means it
        // is gone: EPERM means it runs under another user, and its file stays.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A signal that comes meanwhile stays pending and arrives when the destructor puts the old mask
// back. As the old mask is restored and nothing is simply unblocked, guards nest: the one in
// NoteOwnFile leaves the signals held for writeReplacing.
TerminationDeferred::TerminationDeferred() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

TerminationDeferred::~TerminationDeferred() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

std::optional<std::string> ReadWholeFile(const std::string& path) { return ReadWhole(path); }

std::string ProgramDirectory() {
    std::vector<char> buf(PATH_MAX + 1);
    // readlink adds no closing null, so the path is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

PosixFiles::PosixFiles() : PosixFiles(".", ProgramDirectory()) {}

PosixFiles::PosixFiles(std::string workDir, std::string programDir)
    : workDir_(std::move(workDir)), programDir_(std::move(programDir)) {}

std::string PosixFiles::inWorkDir(const std::string& name) const { return JoinPath(workDir_, name); }

std::optional<std::string> PosixFiles::read(const std::string& name) {
    auto bytes = ReadWhole(inWorkDir(name));
    if (bytes) NoteOwnFile(inWorkDir(name));  // loaded: this run's own game
    return bytes;
}

// The working directory comes first, so a file there takes precedence over the shipped one. where
// is left at the last place tried: the file read, the one refused, or the final candidate when
// none exists.
std::optional<std::string> PosixFiles::readShipped(const std::string& name, std::string& where) {
    std::vector<std::string> places{inWorkDir(name)};
    for (const std::string& dir : LocateProgramFiles(programDir_).dataDirs) places.push_back(JoinPath(dir, name));
    // A file that is there but cannot be read is reported, not passed over.
    for (const std::string& path : places) {
        where = path;
        std::string bytes;
        switch (ReadRegularFile(path, bytes)) {
            case ReadOutcome::Read: return bytes;
            case ReadOutcome::Refused: return std::nullopt;
            case ReadOutcome::Missing: break;
        }
    }
    return std::nullopt;
}

void PosixFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    const std::string target = inWorkDir(name);
    const std::string temp = TempName(target, ::getpid());
    // WriteHangupSave may use the same temporary name, so a handler running in the middle would
    // truncate this file. The guard also outlasts a throw's clean-up.
    TerminationDeferred deferred;
    RemoveStaleTemps(target);

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) Fail("cannot create", temp, errno);
    // Does not return, as Fail throws; err is taken from errno before close and unlink run.
    auto abandon = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(what, temp, err);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so a full disk is reported in its place.
        if (n <= 0) abandon("cannot write", n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a system crash could leave the target's
    // name on an incomplete file.
    if (::fsync(fd) != 0) abandon("cannot flush", errno);
    // Not through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail("cannot close", temp, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail("cannot replace", target, err);
    }
    NoteOwnFile(target);  // before the signals held back may come
    // Make the rename itself durable; the file is already whole either way.
    const int dir = ::open(workDir_.empty() ? "." : workDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure here is ignored, since the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace quandril
