#pragma once
// The server's log on standard error: one line per event, with the time,
// every outside text in it made visible.
#include <string>

namespace quandril::server {

void LogLine(const std::string& line);

}  // namespace quandril::server
