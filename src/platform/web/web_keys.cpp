#include <emscripten.h>

#include "platform/portable/cp437.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace quandril {

namespace {
constexpr int kHostNothingWaiting = -1;
// Keys reach the page only while the game yields to it; a run of polls
// hands the page a turn this often.
constexpr std::int64_t kPollYieldMs = 16;

std::int64_t NowMs() { return static_cast<std::int64_t>(emscripten_get_now()); }
}  // namespace

int GameKeyFromHost(int hostKey) {
    if (hostKey == 8 || hostKey == 13) return hostKey;
    if (hostKey == kHostPasteStart) return kPasteStart;
    if (hostKey == kHostPasteEnd) return kPasteEnd;
    if (hostKey < 32) return kNonCharKey;
    const int code = Cp437FromUnicode(static_cast<char32_t>(hostKey));
    return code < 0 ? kNonCharKey : code;
}

int WebKeys::read() {
    const int key = quandril_host_read_key();
    lastYieldMs_ = NowMs();
    return GameKeyFromHost(key);
}

int WebKeys::poll() {
    int key = quandril_host_poll_key();
    if (key == kHostNothingWaiting && NowMs() - lastYieldMs_ >= kPollYieldMs) {
        emscripten_sleep(0);
        lastYieldMs_ = NowMs();
        key = quandril_host_poll_key();
    }
    return key == kHostNothingWaiting ? kNoKey : GameKeyFromHost(key);
}

void WebKeys::flush() { quandril_host_flush_keys(); }

}  // namespace quandril
