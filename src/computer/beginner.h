#pragma once
#include <memory>

#include "computer/bot.h"

namespace quandril::computer {

// The easy computer trader: plays as a beginner does (see beginner.cpp).
std::unique_ptr<Bot> MakeBeginner(int seat);

}  // namespace quandril::computer
