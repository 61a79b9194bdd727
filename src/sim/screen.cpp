/*
 * Reads the game's screen as a player would, from its text alone. A ScreenText is built from a
 * frame; Classify tells which prompt is waiting on it, and ReadStatement and ReadFinalTotals pick
 * figures out of fixed rows and columns. Those positions mirror the game's layout, so a change to
 * a screen there needs the same change here.
 */
#include "sim/screen.h"

#include "core/number_text.h"
#include "platform/headless/headless.h"

namespace quandril::sim {

ScreenText::ScreenText(const Frame& frame) {
    for (int r = 1; r <= kRows; ++r) rows[static_cast<std::size_t>(r - 1)] = FrameText(frame, r, 1, kCols);
}

// The bar after each row makes trailing blanks visible in error messages.
std::string ScreenText::Dump() const {
    std::string out;
    for (const auto& r : rows) out += r + "|\n";
    return out;
}

namespace {

// A missing word gives 0, which callers cannot tell from a printed 0; a fraction is dropped.
int NumberAfter(const std::string& text, const char* word) {
    const auto at = text.find(word);
    if (at == std::string::npos) return 0;
    return static_cast<int>(ReadLeadingNumber(text, at + std::char_traits<char>::length(word)));
}

}  // namespace

// The order of the tests matters, as some prompts contain the text of others. A rfind from
// position 0 matches only at the very start of the row.
PromptAt Classify(const ScreenText& s) {
    // Rows 21-24 first: they hold the prompts of the statement and the boards.
    if (s.Row(23).rfind("ENTER AMOUNT?(000)", 0) == 0) return {Prompt::TransferAmount};
    if (s.Row(22).rfind("WHO TO TRANSFER $ TO?", 0) == 0) return {Prompt::TransferWho};
    if (s.Row(23).rfind("ENTER TRANSACTION?(INV/B<>S/SHRS)", 0) == 0 && s.Row(24).rfind("? ", 0) == 0)
        return {Prompt::Transaction};
    if (s.Row(24).rfind("ARE YOU USING A COLOR MONITOR ?(Y/N)", 0) == 0) return {Prompt::ColourQuestion};
    // Must come before the next test, whose shorter text is also found in this prompt.
    if (s.RowHas(24, "PRESS -C- TO CONTINUE OR S TO SAVE GAME")) return {Prompt::ContinueOrSave};
    if (s.RowHas(24, "PRESS -C- TO CONTINUE")) return {Prompt::PressToContinue};
    // Otherwise the news screen: the question is in the ticker window.
    if (s.Row(24).rfind("? ", 0) != 0) return {};
    const std::string ticker = s.At(22, 4, 33);
    if (ticker.find("saved game?(Y/N)") != std::string::npos) return {Prompt::ContinuationQuestion};
    if (ticker.find("traders will there be?") != std::string::npos) return {Prompt::TraderCount};
    // The trader's number is read from the same text: "initials for trader 2" gives 2.
    if (ticker.find("initials for trader") != std::string::npos)
        return {Prompt::Initials, NumberAfter(ticker, "trader")};
    if (ticker.find("name for trader") != std::string::npos) return {Prompt::Name, NumberAfter(ticker, "trader")};
    return {};
}

// Both columns are inclusive. Nothing is returned when the field holds no number, so a blank can
// be told from a printed 0.
std::optional<float> NumberIn(const ScreenText& s, int row, int first, int last) {
    const std::string field = s.At(row, first, last - first + 1);
    bool ok = false;
    const float v = ReadLeadingNumber(field, 0, &ok);
    if (!ok) return std::nullopt;
    return v;
}

// The index counts from 0, or is -1 for an unknown code.
int Statement::Find(const std::string& code) const {
    for (int i = 0; i < 10; ++i)
        if (inv[static_cast<std::size_t>(i)].code == code) return i;
    return -1;
}

Statement ReadStatement(const ScreenText& s) {
    Statement st;
    const std::string& top = s.Row(1);
    const auto open = top.find('(');
    const auto close = top.find(')', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) st.initials = top.substr(open + 1, close - open - 1);
    st.year = NumberAfter(top, "YR>");
    st.quarter = NumberAfter(top, "QTR>");
    st.counter = NumberAfter(s.At(20, 8, 8), "(");
    for (int k = 1; k <= 10; ++k) {
        auto& h = st.inv[static_cast<std::size_t>(k - 1)];
        // Investments 1 to 10 stand on rows 4 to 13.
        const int row = k + 3;
        h.code = s.At(row, 2, 3);
        h.price = NumberIn(s, row, 6, 11).value_or(0);
        h.shares = NumberIn(s, row, 12, 20).value_or(0);
        h.value = NumberIn(s, row, 24, 29).value_or(0);
        h.pct = NumberIn(s, row, 30, 34).value_or(0);
        h.annual = NumberIn(s, row, 35, 39).value_or(0);
    }
    // Only the first five rows carry a mark, in the column right after the three-letter code; the
    // index 4 counts from 0.
    for (int j = 1; j <= 5; ++j) st.controlMark[static_cast<std::size_t>(j - 1)] = s.Row(j + 3)[4];
    st.cash = NumberIn(s, 18, 15, 21).value_or(0);
    st.total = NumberIn(s, 20, 15, 21).value_or(0);
    // Scaled down, unlike cash and total: a printed 2500 becomes 2.5.
    st.adviceFee = NumberIn(s, 15, 32, 40).value_or(0) / 1000.0f;
    st.specialOffered = s.At(14, 35, 5) == "*SPE*";
    for (int r = 16; r <= 20; ++r) {
        const std::string word = s.At(r, 31, 5);
        // The field is five characters wide, so the padding blanks are part of the comparison;
        // rows with neither word give no tip.
        if (word == "Buy  " || word == "Sell ") st.tips.push_back({word == "Buy  ", s.At(r, 36, 3)});
    }
    st.message = s.Row(21);
    st.notice = s.Row(22);
    return st;
}

// All or nothing: one unreadable figure voids the whole result. The caller must ask for at most
// four traders, the size of the column tables.
std::optional<std::vector<float>> ReadFinalTotals(const ScreenText& s, int traders) {
    if (!s.RowHas(22, "GAME OVER") || s.Row(20).rfind(" CASH VAL", 0) != 0) return std::nullopt;
    // Columns of the four traders' figures: right-aligned to 18, 25, 32, 39.
    static constexpr int kFirst[4] = {10, 19, 26, 33};
    static constexpr int kLast[4] = {18, 25, 32, 39};
    std::vector<float> totals;
    for (int t = 0; t < traders; ++t) {
        const auto v = NumberIn(s, 20, kFirst[t], kLast[t]);
        if (!v) return std::nullopt;
        totals.push_back(*v);
    }
    return totals;
}

}  // namespace quandril::sim
