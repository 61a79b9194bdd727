#include "server/ssh/host_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace quandril::server {

namespace {

// A host key file is a few hundred bytes; more is no key of ours.
constexpr off_t kMostKeyBytes = 64 * 1024;

struct KeyFree {
    void operator()(ssh_key k) const { ssh_key_free(k); }
};
using KeyHolder = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyFree>;

std::string Errno(int err) { return std::strerror(err); }

// The key's text written to path whole and on the disk, or the reason why
// not. libssh's own export reports success after a failed write, so the
// text is written here, read back and parsed before it takes the name.
std::string WriteKeyFile(ssh_key key, const std::string& path) {
    char* text = nullptr;
    if (ssh_pki_export_privkey_base64(key, nullptr, nullptr, nullptr, &text) != SSH_OK || !text)
        return "the new key cannot be put into words";
    const std::string bytes = text;
    ssh_string_free_char(text);

    const std::string temp = path + ".new";
    ::unlink(temp.c_str());  // a start killed halfway left it; it never held a key in use
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return temp + ": cannot be made: " + Errno(errno);
    auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return temp + ": " + what + ": " + Errno(err);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot be written", n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot be flushed to the disk", errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return temp + ": cannot be closed: " + Errno(err);
    }
    // What the disk now holds, read back: the same key, or no key at all.
    ssh_key back = nullptr;
    const bool same = ssh_pki_import_privkey_file(temp.c_str(), nullptr, nullptr, nullptr, &back) == SSH_OK &&
                      ssh_key_cmp(back, key, SSH_KEY_CMP_PRIVATE) == 0;
    ssh_key_free(back);
    if (!same) {
        ::unlink(temp.c_str());
        return temp + ": does not read back as the key written";
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return path + ": cannot be put in place: " + Errno(err);
    }
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return "";
}

}  // namespace

// The hash and the text are both libssh allocations, each with its own release call; the text is
// copied so that it can be freed before returning.
std::string Fingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) return "";
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    ssh_clean_pubkey_hash(&hash);
    if (!text) return "";
    std::string fp = text;
    ssh_string_free_char(text);
    return fp;
}

HostKey LoadOrCreateHostKey(const std::string& path) {
    HostKey out;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            out.error = path + ": not a regular file";
            return out;
        }
        if ((st.st_mode & 077) != 0) {
            out.error = path + ": readable by others (it must be mode 0600)";
            return out;
        }
        // Clients know the server by this key: a broken one is said, never
        // replaced behind the host's back.
        const std::string remedy =
            "; remove it and the server makes a new key (clients are then told the server's key changed)";
        if (st.st_size == 0) {
            out.error = path + ": empty, not a key (was it written on a full disk?)" + remedy;
            return out;
        }
        if (st.st_size > kMostKeyBytes ||
            ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &out.key) != SSH_OK) {
            out.key = nullptr;
            out.error = path + ": not a private key libssh can read" + remedy;
            return out;
        }
    } else if (errno != ENOENT) {
        out.error = path + ": cannot be looked at: " + Errno(errno);
        return out;
    } else {
        ssh_key made = nullptr;
        if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &made) != SSH_OK) {
            out.error = "cannot make an ed25519 host key";
            return out;
        }
        KeyHolder key(made);
        const std::string problem = WriteKeyFile(key.get(), path);
        if (!problem.empty()) {
            out.error = "the new host key cannot be kept: " + problem;
            return out;
        }
        out.key = key.release();
        out.created = true;
    }
    out.fingerprint = Fingerprint(out.key);
    return out;
}

}  // namespace quandril::server
