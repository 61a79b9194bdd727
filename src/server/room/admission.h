#pragma once
// Who may connect: at most so many connections at once, and so many new
// ones from one address a minute (which also bounds guessing codes).
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace quandril::server {

class Admission {
public:
    Admission(int maxConnections, int perAddressPerMinute) : max_(maxConnections), perMinute_(perAddressPerMinute) {}
    // "" when the connection may come in (and is counted), else why not.
    std::string Admit(const std::string& address, std::int64_t nowMs, int open);

private:
    int max_;
    int perMinute_;
    std::map<std::string, std::deque<std::int64_t>> recent_;
};

}  // namespace quandril::server
