/*
 * Plays each cue and tune by passing its constants from the header to the speaker port, keeping no
 * state.
 */
#include "console/sounds.h"

namespace quandril {

void PlayTickerClick(Speaker& speaker) { speaker.tone(kTickerClickHertz, kTickerClickTicks); }
void PlayErrorTone(Speaker& speaker) { speaker.tone(kErrorToneHertz, kErrorToneTicks); }
void PlayGoodNewsTune(Speaker& speaker) { speaker.music(kGoodNewsTune); }
void PlayBadNewsTune(Speaker& speaker) { speaker.music(kBadNewsTune); }

}  // namespace quandril
