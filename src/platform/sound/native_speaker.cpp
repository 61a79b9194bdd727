#include "platform/sound/native_speaker.h"

#include <unistd.h>

#ifdef QUANDRIL_HAVE_SDL2
#include "platform/sound/sdl_speaker.h"
#endif

namespace quandril {

namespace {

class MutedSpeaker final : public Speaker {
public:
    void tone(float, float) override {}
    void music(const std::string&) override {}
};

// No audio device: silence, except that a beep of a clock tick or more
// (the error tone) rings the terminal bell. The ticker's clicks are far
// shorter and stay silent; a bell per frame would be unbearable.
class BellSpeaker final : public Speaker {
public:
    void tone(float hertz, float ticks) override {
        if (!(hertz > 0.0f) || !(ticks >= 1.0f)) return;
        const ssize_t written = ::write(STDOUT_FILENO, "\a", 1);
        (void)written;  // a bell that cannot ring is no error
    }
    void music(const std::string&) override {}
};

}  // namespace

std::unique_ptr<Speaker> MakeNativeSpeaker(bool mute) {
    if (mute) return std::make_unique<MutedSpeaker>();
#ifdef QUANDRIL_HAVE_SDL2
    if (std::unique_ptr<SdlSpeaker> sdl = SdlSpeaker::Open()) return sdl;
#endif
    return std::make_unique<BellSpeaker>();
}

}  // namespace quandril
