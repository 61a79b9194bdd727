/*
 * Builds a known game state, reads files as raw bytes and compares two states field by field. A
 * test can hold the saved form of the built state against a golden file, or hold a loaded state
 * against the built one. The stored files depend on the figures here, so changing a saved figure
 * means they no longer match.
 */
#pragma once
// A small known game state whose saved file is kept byte for byte in
// tests/golden/, and a way to compare the saved fields of two states.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rules/game_state.h"

namespace quandril::test {

// The state written to tests/golden/one_trader.sav (1) and four_traders.sav (4).
inline GameState GoldenState(int traders) {
    GameState st;
    st.TraderCount = traders;
    st.Year = 3;
    st.Quarter = 1;
    st.PrevStockAvg = 44;
    st.PrevRealEstateAvg = 27.5f;
    st.PrevMetalsAvg = 300;
    st.AdviceFee = 5;
    st.HistoryFull = false;
    st.HistoryNext = 9;
    const char* initials[] = {"AX", "BX", "CX", "DX"};
    const char* names[] = {"ALICE X", "BOB, JR", "CAROL C", "DAN D"};
    for (int t = 1; t <= kTraders; ++t) {
        st.LastYearAssets(t) = 1000;
        // Last year's assets are set for all trader slots, the rest of the account just for those
        // playing.
        if (t > traders) continue;
        const float ft = static_cast<float>(t);
        st.Shares(t, 1) = 120 * ft;
        st.Shares(t, 10) = 3000;
        // Trader 1 is in debt at -250 while traders 2 to 4 hold 2000, 3000 and 4000, so a negative
        // amount is covered too.
        st.Cash(t) = t == 1 ? -250.0f : 1000 * ft;
        st.TotalAssets(t) = 1234.5f * ft;
        st.IraShares(t) = 40;
        st.TaxPaid(t) = 12 * ft;
        st.TraderInitials(t) = initials[t - 1];
        st.TraderName(t) = names[t - 1];
    }
    // Below 2^24, so a float holds this large count exactly.
    st.Shares(1, 2) = 12500000;
    for (int k = 1; k <= kInvestments; ++k) {
        const float base = 10 * static_cast<float>(k);
        st.Price(k) = base;
        st.PrevPrice(k) = base;
        st.PriceHistory(k, 1) = base;
        // Slots 1 to 8 are filled, in step with HistoryNext at 9: investment 3 gets 30, then 32 up
        // to 38.
        for (int s = 2; s <= 8; ++s) st.PriceHistory(k, s) = base + static_cast<float>(s);
    }
    // These lines must follow the loop, which would otherwise put 10 back as the price and 18 in
    // slot 8.
    st.Price(1) = 101.25f;
    st.PriceHistory(1, 8) = 101.25f;
    st.TrendLeft(1) = 3;
    st.TrendDir(1) = -1;
    st.TrendDir(2) = 1;
    return st;
}

inline std::string ReadBytes(const std::string& path) {
    // Binary mode keeps CR LF pairs as they are. A file that cannot be opened yields an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string GoldenFile(const std::string& name) {
    return ReadBytes(std::string(QUANDRIL_SOURCE_DIR) + "/tests/golden/" + name);
}

// Every field the file carries; account rows only for the playing traders.
inline void ExpectSameSavedFields(const GameState& a, const GameState& b) {
    // EXPECT rather than ASSERT, so that one run lists all the differing fields.
    EXPECT_EQ(a.TraderCount, b.TraderCount);
    EXPECT_EQ(a.Year, b.Year);
    EXPECT_EQ(a.Quarter, b.Quarter);
    EXPECT_EQ(a.PrevStockAvg, b.PrevStockAvg);
    EXPECT_EQ(a.PrevRealEstateAvg, b.PrevRealEstateAvg);
    EXPECT_EQ(a.PrevMetalsAvg, b.PrevMetalsAvg);
    EXPECT_EQ(a.AdviceFee, b.AdviceFee);
    EXPECT_EQ(a.HistoryFull, b.HistoryFull);
    EXPECT_EQ(a.HistoryNext, b.HistoryNext);
    for (int t = 1; t <= a.TraderCount; ++t)
        for (int c = 1; c <= kAccountColumns; ++c)
            EXPECT_EQ(a.TraderAccount(t, c), b.TraderAccount(t, c)) << "trader " << t << " column " << c;
    // Unlike the account rows, these are compared for idle trader slots too, so leftovers there
    // show up.
    for (int t = 1; t <= kTraders; ++t) {
        EXPECT_EQ(a.IraShares(t), b.IraShares(t)) << t;
        EXPECT_EQ(a.LastYearAssets(t), b.LastYearAssets(t)) << t;
        EXPECT_EQ(a.TaxPaid(t), b.TaxPaid(t)) << t;
        EXPECT_EQ(a.TraderInitials(t), b.TraderInitials(t)) << t;
        EXPECT_EQ(a.TraderName(t), b.TraderName(t)) << t;
    }
    for (int k = 1; k <= kInvestments; ++k) {
        EXPECT_EQ(a.Price(k), b.Price(k)) << k;
        EXPECT_EQ(a.PrevPrice(k), b.PrevPrice(k)) << k;
        EXPECT_EQ(a.TrendLeft(k), b.TrendLeft(k)) << k;
        EXPECT_EQ(a.TrendDir(k), b.TrendDir(k)) << k;
        for (int s = 1; s <= kHistorySlots; ++s)
            EXPECT_EQ(a.PriceHistory(k, s), b.PriceHistory(k, s)) << k << "," << s;
    }
}

}  // namespace quandril::test
