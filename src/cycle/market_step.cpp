#include "cycle/quarter_cycle.h"

namespace quandril {

Step MarketStep(Game&) { return Step::QuarterStart; }

}  // namespace quandril
