// A small program over the web platform's keys and speaker, for the node
// test: what the game would get for the page's keys, and how long a tune
// holds the game up.
#include <emscripten.h>

#include <cstdio>

#include "console/sounds.h"
#include "platform/web/web_platform.h"

int main() {
    using namespace quandril;
    WebKeys keys;
    WebSpeaker speaker;
    // Keys until "t" (then the tunes) or "q" (then nothing).
    for (;;) {
        const int key = keys.read();
        if (key == 'q') {
            std::printf("done\n");
            return 0;
        }
        if (key == 't') break;
        std::printf("key %d\n", key);
    }
    const double start = emscripten_get_now();
    PlayGoodNewsTune(speaker);
    const double good = emscripten_get_now();
    PlayBadNewsTune(speaker);
    const double bad = emscripten_get_now();
    speaker.tone(kErrorToneHertz, kErrorToneTicks);
    std::printf("good %.0f\nbad %.0f\n", good - start, bad - good);
    std::printf("done\n");
    return 0;
}
