#include <emscripten.h>

#include <cmath>
#include <vector>

#include "core/music_macro.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace quandril {

void WebSpeaker::tone(float hertz, float ticks) {
    if (!(hertz > 0.0f) || !(ticks > 0.0f)) return;
    quandril_host_tone(hertz, ticks / kClockTicksPerSecond);
}

void WebSpeaker::music(const std::string& text) {
    const std::vector<Note> notes = ParseMusic(text);
    if (notes.empty()) return;
    std::vector<float> flat;
    flat.reserve(notes.size() * 3);
    for (const Note& n : notes) {
        flat.push_back(n.hertz);
        flat.push_back(n.seconds);
        flat.push_back(n.soundingSeconds);
    }
    // The page queues the notes behind whatever still sounds and says when
    // the last one ends; the game goes on only then, heard or not.
    const float remaining = quandril_host_play_notes(flat.data(), static_cast<int>(notes.size()));
    if (remaining > 0.0f) emscripten_sleep(static_cast<unsigned>(std::ceil(remaining * 1000.0f)));
}

}  // namespace quandril
