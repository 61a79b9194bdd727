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
bool RingsTheBell(float hertz, float ticks) { return hertz > 0.0f && ticks >= 1.0f; }

void RingBell() {
    const ssize_t written = ::write(STDOUT_FILENO, "\a", 1);
    (void)written;  // a bell that cannot ring is no error
}

#ifndef QUANDRIL_HAVE_SDL2
class BellSpeaker final : public Speaker {
public:
    void tone(float hertz, float ticks) override {
        if (RingsTheBell(hertz, ticks)) RingBell();
    }
    void music(const std::string&) override {}
};
#else
// SDL when it can be heard, the bell when it cannot. Whether it can is only
// known once the first sound has tried: a click meanwhile waits for the
// device, but the error tone waits to know, so that it rings the bell when
// nothing else would sound.
class SdlOrBellSpeaker final : public Speaker {
public:
    SdlOrBellSpeaker(const char* library, Clock* clock) : sdl_(library, clock) {}
    void tone(float hertz, float ticks) override {
        if (!sdl_.failed() && RingsTheBell(hertz, ticks) && !sdl_.isOpen()) sdl_.waitUntilOpen();
        if (sdl_.failed()) {
            if (RingsTheBell(hertz, ticks)) RingBell();
            return;
        }
        sdl_.tone(hertz, ticks);
    }
    void music(const std::string& text) override { sdl_.music(text); }

private:
    SdlSpeaker sdl_;
};
#endif

}  // namespace

std::unique_ptr<Speaker> MakeNativeSpeaker(bool mute, Clock* clock, const char* library) {
    if (mute) return std::make_unique<MutedSpeaker>();
#ifdef QUANDRIL_HAVE_SDL2
    return std::make_unique<SdlOrBellSpeaker>(library ? library : SdlSpeaker::kLibrary, clock);
#else
    (void)clock;
    (void)library;
    return std::make_unique<BellSpeaker>();
#endif
}

}  // namespace quandril
