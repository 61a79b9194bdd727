#include "platform/posix/recording_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/visible_text.h"
#include "platform/portable/key_recording.h"
#include "platform/posix/after_restore.h"
#include "platform/posix/posix_files.h"

namespace quandril {

namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The first bytes of the regular file at path, not following a link and
// never blocking on a FIFO; false when it cannot be opened as such.
bool FirstBytes(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char buf[64];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do n = ::read(fd, buf, sizeof buf);
        while (n < 0 && errno == EINTR);
    }
    ::close(fd);
    if (n < 0) return false;
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

bool RecordedAKey(const std::string& line) {
    if (line.rfind("r ", 0) == 0) return true;
    return line.rfind("p ", 0) == 0 && line.find(" -1") == std::string::npos;
}

const RecordedKind kKeyRecording{"--record", "a recording of a game", StartsAsRecording, RecordedAKey};

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::string& path, std::string& error,
                                                   const RecordedKind& kind) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = path + ": cannot be written: " + std::strerror(errno);
            return nullptr;
        }
        struct stat dir {};
        if (::stat(DirectoryOf(path).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
            error = path + ": cannot be written: " + DirectoryOf(path) + " is no directory";
            return nullptr;
        }
        return std::unique_ptr<RecordingFile>(new RecordingFile(path, false, kind));
    }
    const char* refusal = nullptr;
    std::string start;
    if (S_ISLNK(st.st_mode)) {
        refusal = "is a symbolic link, which a recording does not follow";
    } else if (!S_ISREG(st.st_mode)) {
        refusal = "is not a regular file";
    } else if (!FirstBytes(path, start)) {
        refusal = "cannot be read to see whether it is a recording";
    } else if (!kind.startsAs(start)) {
        error = path + ": is not " + std::string(kind.what) + ", and " + std::string(kind.option) +
                " replaces no other file (give " + std::string(kind.option) + " a new name)";
        return nullptr;
    }
    if (refusal) {
        error = path + ": " + refusal + " (give " + std::string(kind.option) + " a new name)";
        return nullptr;
    }
    return std::unique_ptr<RecordingFile>(new RecordingFile(path, true, kind));
}

RecordingFile::RecordingFile(std::string path, bool replaces, const RecordedKind& kind)
    : path_(std::move(path)), replaces_(replaces), kind_(kind), writtenTo_(VisibleText(path_)) {}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordingFile::Write(const std::string& line) {
    // A signal that ends the program meets no half-written line (the cast's
    // last event is added then).
    const TerminationDeferred held;
    if (failed_) return;
    if (fd_ >= 0) {
        AppendLine(line);
        return;
    }
    waiting_ += line;
    if (kind_.placeAt(line)) Place();
}

void RecordingFile::WriteFromHandler(std::string_view line) {
    if (!failed_ && fd_ >= 0) AppendLine(line);
}

// Under the signals held back: the file is either where it belongs, whole
// up to here, or not made at all, and an earlier recording stays.
void RecordingFile::Place() {
    const TerminationDeferred held;
    const std::string temp = path_ + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    const char* failed = fd < 0 ? "cannot create" : nullptr;
    int err = errno;
    if (!failed && !WriteAll(fd, waiting_)) {
        failed = "cannot write";
        err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
    }
    if (failed) {
        failed_ = true;
        SayAfterRestore("quandril: " + temp + ": " + failed + ": " + std::strerror(err) + "; " + path_ +
                        (replaces_ ? " is left as it was" : " is not written"));
        return;
    }
    fd_ = fd;
    whole_ = static_cast<off_t>(waiting_.size());
    waiting_.clear();
    // A new name may not take the place of a file that came meanwhile.
    int placed = replaces_ ? ::rename(temp.c_str(), path_.c_str())
                           : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
    if (placed != 0 && !replaces_ && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a hard link cannot replace either.
        placed = ::link(temp.c_str(), path_.c_str());
        if (placed == 0) ::unlink(temp.c_str());
    }
    if (placed != 0) {
        SayAfterRestore("quandril: " + path_ + ": " + std::strerror(errno) + ": the recording is in " + temp);
        writtenTo_ = VisibleText(temp);
    }
}

bool RecordingFile::WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A line the disk cannot take whole is taken back: the file ends with the
// last whole line, a recording still, and the rest of the game is not in it.
void RecordingFile::AppendLine(std::string_view line) {
    if (WriteAll(fd_, line)) {
        whole_ += static_cast<off_t>(line.size());
        return;
    }
    const int err = errno;
    failed_ = true;
    const bool cut = ::ftruncate(fd_, whole_) != 0;
    HandlerLine said;
    (said << "quandril: " << writtenTo_ << ": cannot write: ").Error(err)
        << (cut ? "; its last line is cut" : "; the recording ends where the disk was full");
    said.Say();
}

}  // namespace quandril
