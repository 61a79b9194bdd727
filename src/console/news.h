#pragma once
// The news screen: banner, ticker-tape machine and the one-line ticker.
#include "console/console.h"

namespace quandril {

// Clears the screen in the news colours, draws the banner and the machine,
// the empty ticker window, then scrolls NewsMessage (ShowNews).
void DrawNewsScreen(Console& con);

// Scrolls NewsMessage through row 22, columns 4-36, one column a frame, then
// keeps its last 33 characters so the next message follows without a jump.
void ShowNews(Console& con);

}  // namespace quandril
