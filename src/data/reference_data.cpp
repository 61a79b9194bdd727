/*
 * Turns the bytes of the reference file into game fields. BlockLayout lists a block's items in
 * file order, each with its message name and a setter. LoadReferenceData walks that list, takes
 * one text per slot from ItemReader, passes numbers through ParseDecimal and stores the result in
 * a scratch state. Blocks repeat until the data ends, each overwriting the one before, and
 * CheckContent then tests the values that remain. The caller's state is replaced only after that,
 * so a failure leaves it as it was.
 */
#include "data/reference_data.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/visible_text.h"

namespace quandril {

namespace {

constexpr char kEndOfFileMark = 26;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One field of a block: what the item is called in messages and where it goes.
struct ItemSlot {
    std::string what;
    bool isText;
    // Receives both the text and the parsed number; the setter uses the one that fits its kind,
    // and for a text item the number is just 0.
    std::function<void(GameState&, const std::string&, float)> store;
};

// The order of the entries is the file format itself. CheckContent also finds names by position,
// so an item added or moved here shifts its fixed offsets too.
std::vector<ItemSlot> BlockLayout() {
    std::vector<ItemSlot> items;
    auto text = [&](std::string what, std::function<void(GameState&, const std::string&)> f) {
        // The setter is copied into the slot because the list outlives this function; a captured
        // reference would dangle.
        items.push_back({std::move(what), true, [f](GameState& s, const std::string& t, float) { f(s, t); }});
    };
    auto number = [&](std::string what, std::function<void(GameState&, float)> f) {
        items.push_back({std::move(what), false, [f](GameState& s, const std::string&, float v) { f(s, v); }});
    };
    for (int k = 1; k <= kInvestments; ++k) {
        const std::string of = " of investment " + std::to_string(k);
        text("the code" + of, [k](GameState& s, const std::string& t) { s.InvCode(k) = t; });
        text("the second code" + of, [k](GameState& s, const std::string& t) { s.InvAltCode(k) = t; });
        text("the type" + of, [k](GameState& s, const std::string& t) { s.InvType(k) = t; });
        number("the price" + of, [k](GameState& s, float v) { s.Price(k) = v; });
        number("the previous price" + of, [k](GameState& s, float v) { s.PrevPrice(k) = v; });
        number("the trend spread" + of, [k](GameState& s, float v) { s.TrendSpread(k) = v; });
        number("the trend minimum" + of, [k](GameState& s, float v) { s.TrendMin(k) = v; });
        number("the swing percent" + of, [k](GameState& s, float v) { s.SwingPct(k) = v; });
        number("the drift percent" + of, [k](GameState& s, float v) { s.DriftPct(k) = v; });
    }
    number("the previous stock average", [](GameState& s, float v) { s.PrevStockAvg = v; });
    number("the previous real-estate average", [](GameState& s, float v) { s.PrevRealEstateAvg = v; });
    number("the previous metals average", [](GameState& s, float v) { s.PrevMetalsAvg = v; });
    number("the advice fee", [](GameState& s, float v) { s.AdviceFee = v; });
    for (int i = 1; i <= kSpecialKinds; ++i)
        text("special investment name " + std::to_string(i),
             [i](GameState& s, const std::string& t) { s.SpecialName(i) = t; });
    for (int j = 1; j <= kStocks; ++j)
        number("the control minimum of stock " + std::to_string(j),
               [j](GameState& s, float v) { s.ControlMinimum(j) = v; });
    for (int t = 1; t <= kTraders; ++t)
        number("the first tax base of trader " + std::to_string(t),
               [t](GameState& s, float v) { s.LastYearAssets(t) = v; });
    for (int i = 1; i <= kEventTexts; ++i)
        text("event text " + std::to_string(i), [i](GameState& s, const std::string& t) { s.EventText(i) = t; });
    for (int c = 1; c <= kHistorySlots; ++c)
        number("chart colour " + std::to_string(c), [c](GameState& s, float v) { s.ChartColour(c) = v; });
    return items;
}

// Strict decimal: sign, digits, point, fraction, exponent; nothing else.
bool ParseDecimal(const std::string& t, float& out) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // At least one digit must stand before or after the point: "5." and ".5" pass, "." and "-" do
    // not.
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; digits = true; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; digits = true; }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        bool expDigits = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; expDigits = true; }
        if (!expDigits) return false;
    }
    // The whole text must be used up, which refuses "12abc" and also forms strtof alone would
    // take, such as "inf" or "0x10".
    if (i != t.size()) return false;
    out = std::strtof(t.c_str(), nullptr);
    // A well-formed number can still be too large for a float: "1e99" becomes infinity and is
    // refused here.
    return std::isfinite(out);
}

class ItemReader {
public:
    explicit ItemReader(const std::string& bytes) : s_(bytes) {}

    // True when only line ends, blanks and the end-of-file mark are left.
    bool AtEndOfData() {
        // Works on a copy of the position, so asking does not consume anything.
        std::size_t p = pos_;
        while (p < s_.size() && (IsBlank(s_[p]) || IsLineEnd(s_[p]) || s_[p] == kEndOfFileMark)) ++p;
        return p >= s_.size();
    }

    // The next item's text; quoted tells whether it was in double quotes.
    bool Next(std::string& item, bool& quoted, std::string& problem) {
        while (pos_ < s_.size() && (IsBlank(s_[pos_]) || IsLineEnd(s_[pos_]))) ++pos_;
        // The end-of-file mark counts as the end even if bytes follow it.
        if (pos_ >= s_.size() || s_[pos_] == kEndOfFileMark) {
            problem = "the file ends inside a block";
            return false;
        }
        item.clear();
        quoted = s_[pos_] == '"';
        if (quoted) {
            // The next double quote closes the text, so it may hold commas and line ends but no
            // double quote of its own.
            const std::size_t close = s_.find('"', pos_ + 1);
            if (close == std::string::npos) {
                problem = "a quoted text is not closed";
                return false;
            }
            item = s_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
            if (pos_ < s_.size() && !IsSeparator(s_[pos_]) && s_[pos_] != kEndOfFileMark) {
                problem = "a quoted text is followed by more than a separator";
                return false;
            }
        } else {
            // An unquoted text runs to the separator, blanks before it included.
            while (pos_ < s_.size() && !IsSeparator(s_[pos_]) && s_[pos_] != kEndOfFileMark) item += s_[pos_++];
        }
        SkipSeparator();
        return true;
    }

private:
    static bool IsSeparator(char c) { return c == ',' || IsLineEnd(c); }
    // Takes one separator at most, with CR LF counting as one. In "5,,7" the second comma
    // therefore yields an empty item, while a line end right after a comma is skipped by the next
    // call of Next and yields none.
    void SkipSeparator() {
        if (pos_ >= s_.size()) return;
        if (s_[pos_] == ',') { ++pos_; return; }
        if (s_[pos_] == '\r') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
    }

    // Held by reference, so the bytes must outlive the reader.
    const std::string& s_;
    std::size_t pos_ = 0;
};

[[noreturn]] void Fail(long item, const std::string& what, const std::string& problem) {
    throw ReferenceDataError("item " + std::to_string(item) + " (" + what + "): " + problem);
}

// Tests only the last block, since earlier values have been overwritten. The blockStart argument
// is the number of items before that block, so messages count from the start of the file: with 159
// items before it, the code of investment 2 is item 159 + 9 + 1 = 169.
void CheckContent(const GameState& st, long blockStart, const std::vector<ItemSlot>& layout) {
    auto item = [&](int i) { return blockStart + i; };
    for (int k = 1; k <= kInvestments; ++k) {
        // Each investment takes nine items, so this is the zero-based position of its first one in
        // the layout.
        const int base = (k - 1) * 9;
        if (st.InvCode(k).size() != 3)
            Fail(item(base + 1), layout[static_cast<std::size_t>(base)].what, "expected a code of three characters");
        if (st.InvAltCode(k).size() != 3)
            Fail(item(base + 2), layout[static_cast<std::size_t>(base + 1)].what,
                 "expected a code of three characters");
        if (!(st.PrevPrice(k) > 0.0f))
            Fail(item(base + 5), layout[static_cast<std::size_t>(base + 4)].what, "expected a number above 0");
    }
    // These three follow the 90 investment items, hence item numbers 91 to 93 and layout positions
    // 90 to 92.
    const float averages[3] = {st.PrevStockAvg, st.PrevRealEstateAvg, st.PrevMetalsAvg};
    for (int i = 0; i < 3; ++i)
        if (!(averages[i] > 0.0f))
            Fail(item(91 + i), layout[static_cast<std::size_t>(90 + i)].what, "expected a number above 0");
    for (int c = 1; c <= kHistorySlots; ++c) {
        const float v = st.ChartColour(c);
        // The floor comparison refuses fractions such as 7.5.
        if (v < 0.0f || v > 15.0f || std::floor(v) != v)
            Fail(item(127 + c), layout[static_cast<std::size_t>(126 + c)].what, "expected a colour from 0 to 15");
    }
}

}  // namespace

void LoadReferenceData(GameState& st, const std::string& bytes) {
    // Built once and shared by later calls; the setters write to whichever state they are handed.
    static const std::vector<ItemSlot> layout = BlockLayout();
    ItemReader reader(bytes);
    GameState scratch = st;
    long itemNumber = 0;
    long lastBlockStart = -1;
    // The body runs before the end is tested, so a file without items fails on item 1, and a block
    // begun must be complete.
    do {
        lastBlockStart = itemNumber;
        for (const ItemSlot& slot : layout) {
            ++itemNumber;
            std::string text, problem;
            bool quoted = false;
            if (!reader.Next(text, quoted, problem)) Fail(itemNumber, slot.what, problem);
            float value = 0.0f;
            if (!slot.isText) {
                // A number ends at the first blank: blanks before the separator carry nothing.
                while (!text.empty() && IsBlank(text.back())) text.pop_back();
                // A number in quotes is refused even when its digits are valid.
                if (quoted || !ParseDecimal(text, value))
                    Fail(itemNumber, slot.what, "expected a number, found \"" + VisibleText(text) + "\"");
            }
            slot.store(scratch, text, value);
        }
    } while (!reader.AtEndOfData());
    if (lastBlockStart < 0 || itemNumber == 0) Fail(1, layout[0].what, "the file is empty");
    CheckContent(scratch, lastBlockStart, layout);
    st = scratch;
    // The loaded price serves as the first point of the history, so the first market move writes
    // slot 2.
    for (int k = 1; k <= kInvestments; ++k) st.PriceHistory(k, 1) = st.Price(k);
    st.HistoryNext = 2;
}

}  // namespace quandril
