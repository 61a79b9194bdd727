#include "console/sounds.h"

namespace quandril {

void PlayTickerClick(Speaker& speaker) { speaker.tone(60.0f, 0.1f); }
void PlayErrorTone(Speaker& speaker) { speaker.tone(100.0f, 1.0f); }
void PlayGoodNewsTune(Speaker& speaker) { speaker.music(kGoodNewsTune); }
void PlayBadNewsTune(Speaker& speaker) { speaker.music(kBadNewsTune); }

}  // namespace quandril
