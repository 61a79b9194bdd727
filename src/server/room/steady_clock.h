#pragma once
// The server's one clock for timers and idleness: milliseconds of the
// steady clock, which no change of the system's time moves.
#include <chrono>
#include <cstdint>

namespace quandril::server {

inline std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace quandril::server
