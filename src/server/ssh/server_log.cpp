/*
 * Puts the UTC time before a line and writes both to standard error under one lock, so that lines
 * from different threads do not mix.
 */
#include "server/ssh/server_log.h"

#include <ctime>
#include <mutex>

#include "core/visible_text.h"

namespace quandril::server {

void LogLine(const std::string& line) {
    static std::mutex m;
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (::gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(m);
    WriteVisible(Stream::Error, std::string(stamp) + " " + line + "\n");
}

}  // namespace quandril::server
