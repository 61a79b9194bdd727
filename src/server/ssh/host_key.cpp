/*
 * Loads the private key stored at a path or, when lstat finds nothing there, makes an ed25519 key
 * and puts it there. Both ways meet at the fingerprint, so a caller gets either a key with its
 * fingerprint or a null key with an error. The steps that write the key keep it unreadable to
 * others throughout.
 */
#include "server/ssh/host_key.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quandril::server {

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
    // lstat looks at the path itself, so a symbolic link counts as not a regular file, even when
    // it points to a good key.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            out.error = path + ": not a regular file";
            return out;
        }
        // 077 masks the group and other bits: 0640 & 077 leaves 040 and is refused, while 0600 and
        // 0400 leave 0 and pass.
        if ((st.st_mode & 077) != 0) {
            out.error = path + ": readable by others (it must be mode 0600)";
            return out;
        }
        if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &out.key) != SSH_OK) {
            out.error = path + ": not a private key libssh can read";
            return out;
        }
    } else {
        if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &out.key) != SSH_OK) {
            out.error = "cannot make an ed25519 host key";
            return out;
        }
        // Written beside and renamed, with no moment where others may read it.
        const std::string temp = path + ".new";
        ::unlink(temp.c_str());
        // The umask belongs to the whole process, so it is narrowed just for this one export.
        const mode_t old = ::umask(077);
        const int rc = ssh_pki_export_privkey_file(out.key, nullptr, nullptr, nullptr, temp.c_str());
        ::umask(old);
        if (rc != SSH_OK || ::chmod(temp.c_str(), 0600) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
            out.error = path + ": cannot be written: " + std::strerror(errno);
            ::unlink(temp.c_str());
            ssh_key_free(out.key);
            out.key = nullptr;
            return out;
        }
        out.created = true;
    }
    out.fingerprint = Fingerprint(out.key);
    return out;
}

}  // namespace quandril::server
