#include "platform/posix/hangup_save.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

#include "core/visible_text.h"
#include "platform/posix/after_restore.h"
#include "platform/posix/posix_files.h"

namespace quandril {

namespace {

// Read by the handlers; changed only with the signals that end the
// program held back (TerminationDeferred), so never half changed.
std::string g_target;
std::string g_temp;  // beside it, named as the saves' temporary files
// Both as a message shows them, made ready for the handlers.
std::string g_visibleTarget;
std::string g_visibleTemp;
std::string g_bytes;
volatile std::sig_atomic_t g_armed = 0;
struct Identity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
};
Identity g_own;

bool Same(const Identity& own, const struct stat& st) {
    return own.known && S_ISREG(st.st_mode) && st.st_dev == own.dev && st.st_ino == own.ino && st.st_size == own.size &&
           st.st_mtim.tv_sec == own.mtime.tv_sec && st.st_mtim.tv_nsec == own.mtime.tv_nsec;
}

// "path.n" into buf, without the library's formatting (not async-signal-safe).
bool NumberedName(char* buf, std::size_t size, const std::string& path, unsigned n) {
    char digits[12];
    std::size_t d = 0;
    do {
        digits[d++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (path.size() + 1 + d + 1 > size) return false;
    std::size_t at = 0;
    for (const char c : path) buf[at++] = c;
    buf[at++] = '.';
    while (d > 0) buf[at++] = digits[--d];
    buf[at] = '\0';
    return true;
}

// The other game's file under the first free numbered name, which nothing
// replaces: a hard link (the name stays until the save is renamed over
// it), or where there are none a rename that refuses to replace.
bool KeepAside() {
    constexpr unsigned kMostCopies = 1000;
    char name[4096];
    for (unsigned n = 1; n <= kMostCopies; ++n) {
        if (!NumberedName(name, sizeof name, g_target, n)) return false;
        if (::link(g_target.c_str(), name) == 0) return true;
        if (errno == EEXIST) continue;
        if (::renameat2(AT_FDCWD, g_target.c_str(), AT_FDCWD, name, RENAME_NOREPLACE) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// As a failed save says it, and then that the game is lost.
void SayNotKept(const std::string& visiblePath, std::string_view what, int err) {
    HandlerLine line;
    (line << "quandril: " << visiblePath << ": " << what << ": ").Error(err) << "; the game was not kept";
    line.Say();
}

}  // namespace

void SetHangupSaveTarget(const std::string& path) {
    const TerminationDeferred held;
    g_target = path;
    g_temp = path + ".tmp-" + std::to_string(::getpid());
    g_visibleTarget = VisibleText(g_target);
    g_visibleTemp = VisibleText(g_temp);
    // What earlier hangups left half written, as a save clears them.
    if (!path.empty()) RemoveStaleTemps(path);
}

void KeepOnHangup(const std::string& bytes) {
    const TerminationDeferred held;
    g_bytes = bytes;
    g_armed = !g_target.empty() && !bytes.empty();
}

void NoteOwnFile(const std::string& path) {
    const TerminationDeferred held;
    if (path != g_target) return;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    g_own = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

void WriteHangupSave() {
    if (!g_armed) return;
    g_armed = 0;
    const int saved = errno;
    struct stat st {};
    if (::lstat(g_target.c_str(), &st) == 0 && !Same(g_own, st) && !KeepAside()) {
        // Another game's file that cannot be kept aside: nothing is written.
        SayNotKept(g_visibleTarget, "another game's saved file cannot be kept aside", errno);
        errno = saved;
        return;
    }
    const int fd = ::open(g_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        SayNotKept(g_visibleTemp, "cannot create", errno);
        errno = saved;
        return;
    }
    const char* failed = nullptr;
    int err = 0;
    if (!WriteAll(fd, g_bytes.data(), g_bytes.size())) {
        failed = "cannot write";
    } else if (::fsync(fd) != 0) {
        failed = "cannot flush";
    }
    if (failed) err = errno;
    if (::close(fd) != 0 && !failed) {
        failed = "cannot close";
        err = errno;
    }
    if (failed) {
        ::unlink(g_temp.c_str());
        SayNotKept(g_visibleTemp, failed, err);
    } else if (::rename(g_temp.c_str(), g_target.c_str()) != 0) {
        err = errno;
        ::unlink(g_temp.c_str());
        SayNotKept(g_visibleTarget, "cannot replace", err);
    }
    errno = saved;
}

}  // namespace quandril
