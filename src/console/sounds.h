#pragma once
// Every sound the game makes: two cues and two tunes.
#include "core/ports.h"

namespace quandril {

// The tunes, in the music macro language.
inline constexpr const char* kGoodNewsTune =
    "mf t165 o1 l8 g. o2 c. o3 e.g..ef.g.. p16 o1 g. o2 c. o3 e.g..ef.g..";
inline constexpr const char* kBadNewsTune =
    "mf t150 o2 l8 c.c.cc.e-.dd.cc. o1 b o2 c. p8 cded.ec p8 o3 c";

// The cues, in hertz and clock ticks.
inline constexpr float kTickerClickHertz = 60.0f;
inline constexpr float kTickerClickTicks = 0.1f;
inline constexpr float kErrorToneHertz = 100.0f;
inline constexpr float kErrorToneTicks = 1.0f;

void PlayTickerClick(Speaker& speaker);  // every frame of the ticker
void PlayErrorTone(Speaker& speaker);    // both disk error handlers
// Both tunes play to their end before they return.
void PlayGoodNewsTune(Speaker& speaker);
void PlayBadNewsTune(Speaker& speaker);

}  // namespace quandril
