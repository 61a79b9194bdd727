#pragma once
// The server's ed25519 host key: made on the first start (mode 0600), the
// same one ever after, so that clients recognise the server.
#include <libssh/libssh.h>

#include <string>

namespace quandril::server {

struct HostKey {
    ssh_key key = nullptr;  // owned; null when it could not be had (error says why)
    std::string fingerprint;
    bool created = false;
    std::string error;
};

HostKey LoadOrCreateHostKey(const std::string& path);

// "SHA256:..." as OpenSSH shows it; "" when it cannot be made.
std::string Fingerprint(ssh_key key);

}  // namespace quandril::server
