#pragma once
// The speaker of the native (terminal) program.
#include <memory>

#include "core/ports.h"

namespace quandril {

// SDL2 audio when it was built in and a device opens; otherwise silence,
// with the terminal bell standing in for the error tone. mute: no sound at all.
std::unique_ptr<Speaker> MakeNativeSpeaker(bool mute);

}  // namespace quandril
