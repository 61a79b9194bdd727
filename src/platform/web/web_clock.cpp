#include <emscripten.h>

#include "platform/web/web_platform.h"

namespace quandril {

std::int64_t WebClock::nowMs() { return static_cast<std::int64_t>(emscripten_get_now()); }

void WebClock::sleepUntilMs(std::int64_t when) {
    const std::int64_t wait = when - nowMs();
    if (wait > 0) emscripten_sleep(static_cast<unsigned>(wait));
}

void WebClock::holdForever() {
    // Each sleep hands the page back its event loop; no key is read.
    for (;;) emscripten_sleep(60 * 60 * 1000);
}

}  // namespace quandril
