#pragma once
// Every sound the game makes.
#include "core/ports.h"

namespace quandril {

inline constexpr const char* kGoodNewsTune =
    "mf t165 o1 l8 g. o2 c. o3 e.g..ef.g.. p16 o1 g. o2 c. o3 e.g..ef.g..";
inline constexpr const char* kBadNewsTune =
    "mf t150 o2 l8 c.c.cc.e-.dd.cc. o1 b o2 c. p8 cded.ec p8 o3 c";

void PlayTickerClick(Speaker& speaker);   // 60 Hz, 0.1 clock tick
void PlayErrorTone(Speaker& speaker);     // 100 Hz, 1 clock tick
void PlayGoodNewsTune(Speaker& speaker);
void PlayBadNewsTune(Speaker& speaker);

}  // namespace quandril
