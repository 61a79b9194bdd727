#pragma once
// The speaker of the native (terminal) program.
#include <memory>

#include "core/ports.h"

namespace quandril {

// SDL2 audio when it was built in, its library is installed and a device
// opens, all found out only when the first sound is due; otherwise
// silence, with the terminal bell standing in for the error tone.
// mute: no sound at all. clock: what waits for a tune sleep on (see
// SdlSpeaker). library: the SDL2 shared library to load.
std::unique_ptr<Speaker> MakeNativeSpeaker(bool mute, Clock* clock = nullptr, const char* library = nullptr);

}  // namespace quandril
