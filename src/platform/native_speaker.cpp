/*
 * Supplies a speaker that ignores tones and tunes and returns at once, whichever flag is passed.
 */
#include "platform/native_speaker.h"

namespace quandril {
namespace {
class SilentSpeaker final : public Speaker {
public:
    void tone(float, float) override {}
    void music(const std::string&) override {}
};
}  // namespace

std::unique_ptr<Speaker> MakeNativeSpeaker(bool) { return std::make_unique<SilentSpeaker>(); }

}  // namespace quandril
