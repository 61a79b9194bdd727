// The reference data reader on any bytes: it takes a file or refuses it
// with a message naming the item, and what it takes is what the game needs.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/reference_data.h"
#include "fuzz_check.h"

using namespace quandril;
using fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    GameState st;
    try {
        LoadReferenceData(st, bytes);
    } catch (const ReferenceDataError& e) {
        const std::string message = e.what();
        Expect(fuzz::Shown(message), "a message with control bytes: " + message);
        Expect(message.rfind("item ", 0) == 0, "a message without its item: " + message);
        return 0;
    }
    for (int k = 1; k <= kInvestments; ++k) {
        Expect(st.InvCode(k).size() == 3 && st.InvAltCode(k).size() == 3, "a code not of three characters");
        Expect(std::isfinite(st.Price(k)) && st.PrevPrice(k) > 0.0f && std::isfinite(st.PrevPrice(k)),
               "a price that is not a number");
        Expect(st.PriceHistory(k, 1) == st.Price(k), "the history does not start at the price");
    }
    for (int c = 1; c <= kHistorySlots; ++c)
        Expect(st.ChartColour(c) >= 0.0f && st.ChartColour(c) <= 15.0f, "a chart colour out of range");
    Expect(st.HistoryNext == 2.0f, "the history does not go on at slot 2");
    return 0;
}
