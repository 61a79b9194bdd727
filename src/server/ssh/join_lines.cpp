/*
 * Builds a closure that keeps its own copies of host and port, so it can outlive the arguments
 * given here.
 */
#include "server/ssh/join_lines.h"

namespace quandril::server {

JoinLinesFor SshJoinLines(const std::string& host, int port) {
    return [host, port](const std::string& code) {
        const std::string ssh = "ssh -p " + std::to_string(port) + " ";
        return JoinLines{ssh + code + "@" + host, ssh + "watch-" + code + "@" + host, ssh + "replay-" + code + "@" + host};
    };
}

}  // namespace quandril::server
