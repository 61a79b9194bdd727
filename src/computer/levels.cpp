/*
 * Maps a trader's level to a newly made bot, which the caller owns.
 */
#include "computer/levels.h"

#include "computer/beginner.h"
#include "computer/strategist.h"
#include "computer/trend_follower.h"

namespace quandril::computer {

std::unique_ptr<Bot> MakeComputerTrader(ComputerLevel level, int seat) {
    switch (level) {
        case ComputerLevel::Easy: return MakeBeginner(seat);
        case ComputerLevel::Normal: return MakeTrendFollower(seat, Table::Game);
        case ComputerLevel::Hard: return MakeStrategist(seat);
    }
    // Reached only by a value that matches no case above; it plays as Normal does.
    return MakeTrendFollower(seat, Table::Game);
}

}  // namespace quandril::computer
