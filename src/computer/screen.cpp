#include "computer/screen.h"

#include <algorithm>
#include <cstring>

#include "core/number_text.h"
#include "core/screen_layout.h"

namespace quandril::computer {

using namespace layout;

std::string_view ScreenText::Row(int r) const {
    const auto i = static_cast<std::size_t>(r - 1);
    char* row = text_.data() + i * kCols;
    if (!(made_ & (1u << i))) {
        const Cell* cell = &frame_.cells[i * kCols];
        for (int c = 0; c < kCols; ++c) row[c] = Shown(cell[c].ch);
        made_ |= 1u << i;
    }
    return {row, static_cast<std::size_t>(kCols)};
}

std::string ScreenText::Dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        out += Row(r);
        out += "|\n";
    }
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The statement's heading: the name and "(initials)" end before "YR>" in
// column 27; this is the offset of column 26.
constexpr int kHeadingEnd = 25;

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

int NumberAfter(std::string_view text, std::string_view word) {
    const auto at = text.find(word);
    if (at == std::string_view::npos) return 0;
    return static_cast<int>(ScreenNumber(text.substr(at + word.size())));
}

}  // namespace

float ScreenNumber(std::string_view text, bool* ok) {
    // The grammar of the game's own reader, with the digits gathered into a
    // whole number and a power of ten. When both fit a float exactly, one
    // multiplication or division rounds as the library's conversion does;
    // anything else is left to the game's reader.
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i] == ' ') ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t mantissa = 0;
    int scale = 0;  // power of ten of the mantissa's last digit
    int exponent = 0;
    bool exponentNegative = false;
    bool anyDigit = false, point = false, inExponent = false, plain = true;
    for (;;) {
        skipBlanks();
        if (i >= n) break;
        const char c = text[i];
        if (IsDigit(c)) {
            const int d = c - '0';
            if (inExponent) {
                if (exponent < 1000) exponent = exponent * 10 + d;
            } else {
                anyDigit = true;
                if (mantissa < (1ull << 40)) {
                    mantissa = mantissa * 10 + static_cast<std::uint64_t>(d);
                    if (point) --scale;
                } else {
                    plain = false;
                }
            }
            ++i;
        } else if (c == '.' && !point && !inExponent) {
            point = true;
            ++i;
        } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && anyDigit && !inExponent) {
            // An exponent only counts once digits follow it.
            std::size_t j = i + 1;
            while (j < n && text[j] == ' ') ++j;
            bool sign = false;
            if (j < n && (text[j] == '+' || text[j] == '-')) {
                sign = text[j] == '-';
                ++j;
            }
            while (j < n && text[j] == ' ') ++j;
            if (j < n && IsDigit(text[j])) {
                exponentNegative = sign;
                inExponent = true;
                i = j;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    if (ok) *ok = anyDigit;
    if (!anyDigit) return 0.0f;
    const int power = scale + (exponentNegative ? -exponent : exponent);
    if (plain && mantissa <= (1u << 24) && power >= -10 && power <= 10) {
        float v = static_cast<float>(mantissa);
        if (mantissa != 0) v = power >= 0 ? v * kPow10[power] : v / kPow10[-power];
        return negative ? -v : v;
    }
    return ReadLeadingNumber(std::string(text));
}

PromptAt Classify(const ScreenText& s) {
    // The rows under the screens first: they hold the prompts of the
    // statement and the boards.
    if (s.RowStarts(kPromptRow, "ENTER AMOUNT?(000)")) return {Prompt::TransferAmount};
    if (s.RowStarts(kEventRow, "WHO TO TRANSFER $ TO?")) return {Prompt::TransferWho};
    if (s.RowStarts(kPromptRow, "ENTER TRANSACTION?(INV/B<>S/SHRS)") && s.RowStarts(kEntryRow, "? "))
        return {Prompt::Transaction};
    if (s.RowStarts(kEntryRow, "ARE YOU USING A COLOR MONITOR ?(Y/N)")) return {Prompt::ColourQuestion};
    if (s.RowHas(kEntryRow, "PRESS -C- TO CONTINUE OR S TO SAVE GAME")) return {Prompt::ContinueOrSave};
    if (s.RowHas(kEntryRow, "PRESS -C- TO CONTINUE")) return {Prompt::PressToContinue};
    // Otherwise the news screen: the question is in the ticker window.
    if (!s.RowStarts(kEntryRow, "? ")) return {};
    const std::string_view ticker = s.At(kTickerRow, kTickerCol, kTickerWidth);
    auto has = [&](std::string_view text) { return ticker.find(text) != std::string_view::npos; };
    if (has("saved game?(Y/N)")) return {Prompt::ContinuationQuestion};
    if (has("traders will there be?")) return {Prompt::TraderCount};
    if (has("initials for trader")) return {Prompt::Initials, NumberAfter(ticker, "trader")};
    if (has("name for trader")) return {Prompt::Name, NumberAfter(ticker, "trader")};
    return {};
}

namespace {

// The rare figure that needs the whole grammar, kept out of NumberIn so that
// its buffer does not weigh on every call.
[[gnu::noinline]] std::optional<float> NumberByGrammar(const ScreenText& s, int row, int first, int n) {
    char field[kCols];
    for (int c = 0; c < n; ++c) field[c] = s.Char(row, first + c);
    bool ok = false;
    const float v = ScreenNumber({field, static_cast<std::size_t>(n)}, &ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

std::optional<float> NumberIn(const ScreenText& s, int row, int first, int last) {
    // Most figures are blanks, a minus, digits and a point: read those
    // straight from the cells. Anything else goes through the whole grammar.
    const int n = std::min(last, kCols) - first + 1;
    if (n <= 0) return std::nullopt;
    const Cell* p = s.Cells(row, first);
    const Cell* const end = p + n;
    auto blank = [](std::uint8_t ch) { return (ch & ~0x20u) == 0; };  // a blank or code 0
    while (p != end && blank(p->ch)) ++p;
    if (p == end) return std::nullopt;
    const bool negative = p->ch == '-';
    p += negative ? 1 : 0;
    // The digit count alone says whether the figure fits: the mantissa may
    // wrap past nine digits, which go to the whole grammar anyway.
    std::uint32_t mantissa = 0;
    int digits = 0;
    int pointAt = -1;  // digits before the point
    bool general = false;
    for (; p != end; ++p) {
        const std::uint8_t ch = p->ch;
        const unsigned d = static_cast<unsigned>(ch) - '0';
        if (d < 10) {
            mantissa = mantissa * 10 + d;
            ++digits;
        } else if (ch == '.' && pointAt < 0) {
            pointAt = digits;
        } else if (!blank(ch)) {
            // An exponent or a plus sign needs the whole grammar; anything
            // else ends the number.
            general = ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd' || ch == '+';
            break;
        }
    }
    if (!general && digits == 0) return std::nullopt;
    if (general || digits > 8 || mantissa > (1u << 24)) return NumberByGrammar(s, row, first, n);
    float v = static_cast<float>(mantissa);
    const int places = pointAt < 0 ? 0 : digits - pointAt;
    if (places > 0) v /= kPow10[places];
    return negative ? -v : v;
}

int Statement::Find(std::string_view code) const {
    // Codes are three characters: compared in place, not by a library call.
    auto same = [&](const std::string& shown) {
        if (shown.size() != code.size()) return false;
        for (std::size_t i = 0; i < code.size(); ++i)
            if (shown[i] != code[i]) return false;
        return true;
    };
    for (int k = 1; k <= kInvestments; ++k)
        if (same(inv(k).code)) return k;
    return 0;
}

Statement ReadStatement(const ScreenText& s) { return StatementReader().Read(s); }

std::string StatementInitials(const ScreenText& s) {
    // Straight from the cells: the top row is looked at for every answer.
    // The initials close the heading, after the name, which may hold
    // parentheses of its own ("COMPUTER 1 (HARD)"): the last pair before
    // the year counts.
    const Cell* const begin = s.Cells(1, 1);
    const Cell* close = begin + kHeadingEnd;
    while (close != begin && close->ch != ')') --close;
    if (close == begin) return {};
    const Cell* open = close;
    while (open != begin && open->ch != '(') --open;
    if (open->ch != '(') return {};
    char initials[kCols];
    std::size_t n = 0;
    for (const Cell* c = open + 1; c != close; ++c) initials[n++] = ScreenText::Shown(c->ch);
    return std::string(initials, n);
}

// Cells are compared as raw bytes: a cell has no padding.
static_assert(sizeof(Cell) == 4);

// Whether cells first..last of the row changed since the last read (any
// cell at the first read); keeps the new ones. Forced inline so that each
// field's width is a constant and the comparison a few words.
[[gnu::always_inline]] inline bool StatementReader::Fresh(const ScreenText& s, int row, int first, int last) {
    const Cell* now = s.Cells(row, first);
    Cell* seen = &seen_[static_cast<std::size_t>((row - 1) * kCols + first - 1)];
    const auto bytes = static_cast<std::size_t>(last - first + 1) * sizeof(Cell);
    if (any_ && std::memcmp(now, seen, bytes) == 0) return false;
    std::memcpy(seen, now, bytes);
    return true;
}

// The figure in cells first..last of the row, read again when they changed.
[[gnu::always_inline]] inline void StatementReader::Figure(const ScreenText& s, int row, int first, int last, float& to) {
    if (Fresh(s, row, first, last)) to = NumberIn(s, row, first, last).value_or(0);
}

// The cash and the total end in column 21 after a "$" in column 14; a
// figure with a fraction (the cash a windfall leaves) is wider and writes
// over the "$": then it starts after the last cell that cannot be part of it.
[[gnu::always_inline]] inline void StatementReader::MoneyFigure(const ScreenText& s, int row, float& to) {
    if (!Fresh(s, row, kWidestFigureStart, kCategoryValueCol)) return;
    int first = kCategoryDollarCol + 1;
    if (wideFigures_ && s.Char(row, kCategoryDollarCol) != '$') {
        first = kCategoryValueCol;
        auto inFigure = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E'; };
        while (first > kWidestFigureStart && inFigure(s.Char(row, first - 1))) --first;
    }
    to = NumberIn(s, row, first, kCategoryValueCol).value_or(0);
}

void StatementReader::ReadTop(const ScreenText& s) {
    last_.initials = StatementInitials(s);
    // The figure after a word of the top row, up to the row's end.
    auto after = [&](std::string_view word) {
        const int at = s.ColumnOf(kHeadingRow, word);
        return at == 0 ? 0
                       : static_cast<int>(
                             NumberIn(s, kHeadingRow, at + static_cast<int>(word.size()), kCols).value_or(0));
    };
    last_.year = after("YR>");
    last_.quarter = after("QTR>");
}

// Investment k's row; true when its code (or control mark) changed. Inline
// in the loop over the rows: every row of a changed block is looked at.
[[gnu::always_inline]] inline bool StatementReader::ReadHolding(const ScreenText& s, int k) {
    const int row = HoldingRow(k);
    Statement::Holding& h = last_.inv(k);
    const bool code = Fresh(s, row, kCodeCol, kControlMarkCol);
    if (code) {
        h.code.assign({s.Char(row, kCodeCol), s.Char(row, kCodeCol + 1), s.Char(row, kCodeCol + 2)});
        if (k <= kLastStock) last_.controlMark(k) = s.Char(row, kControlMarkCol);
    }
    // Each figure from the column after the field before it.
    Figure(s, row, kControlMarkCol + 1, kPriceCol, h.price);
    Figure(s, row, kPriceCol + 1, kSharesCol, h.shares);
    Figure(s, row, kValueDollarCol + 1, kValueCol, h.value);
    Figure(s, row, kValueCol + 1, kChangeCol, h.pct);
    return code;
}

void StatementReader::ReadTips(const ScreenText& s) {
    last_.tips.clear();
    for (int r = kFirstTipRow; r <= kLastTipRow; ++r) {
        const bool buy = s.Shows(r, kAdviceCol, "Buy  ");
        // The code after "Buy  " or "Sell ".
        const int code = kAdviceCol + 5;
        if (buy || s.Shows(r, kAdviceCol, "Sell "))
            last_.tips.push_back({buy, std::string{s.Char(r, code), s.Char(r, code + 1), s.Char(r, code + 2)}});
    }
}

const Statement& StatementReader::Read(const ScreenText& s) {
    Statement& st = last_;
    if (Fresh(s, kHeadingRow, 1, kCols)) ReadTop(s);
    // The holdings change only with a trade or a new quarter: one look at
    // their whole block spares the look at each of their figures.
    bool codes = false;
    const auto holdings = static_cast<std::size_t>((kFirstHoldingRow - 1) * kCols);  // the holding rows in seen_
    const std::size_t holdingBytes = kInvestments * kCols * sizeof(Cell);
    if (!any_ || std::memcmp(s.Cells(kFirstHoldingRow, 1), &seen_[holdings], holdingBytes) != 0) {
        for (int k = 1; k <= kInvestments; ++k) codes = ReadHolding(s, k) || codes;
        // With the cells between the fields.
        std::memcpy(&seen_[holdings], s.Cells(kFirstHoldingRow, 1), holdingBytes);
    }
    if (Fresh(s, kAdviceLabelRow, kSpecialMarkCol, kSpecialMarkCol + 4))
        st.specialOffered = s.Shows(kAdviceLabelRow, kSpecialMarkCol, "*SPE*");
    // The fee after its "$".
    if (Fresh(s, kAdviceFeeRow, kAdviceCol + 1, kCols))
        st.adviceFee = NumberIn(s, kAdviceFeeRow, kAdviceCol + 1, kCols).value_or(0) / 1000.0f;
    bool tips = false;
    for (int r = kFirstTipRow; r <= kLastTipRow; ++r) tips = Fresh(s, r, kAdviceCol, kAdviceCol + 7) || tips;
    if (tips) ReadTips(s);
    if (tips || codes)
        for (Tip& tip : st.tips) tip.investment = st.Find(tip.code);
    MoneyFigure(s, kCashRow, st.cash);
    MoneyFigure(s, kTotalRow, st.total);
    if (Fresh(s, kMessageRow, 1, kCols)) {
        const std::string_view text = s.Row(kMessageRow);
        std::copy(text.begin(), text.end(), st.message.begin());
    }
    any_ = true;
    return st;
}

std::optional<std::vector<float>> ReadFinalTotals(const ScreenText& s, int traders) {
    if (!s.RowHas(kEventRow, "GAME OVER") || !s.RowStarts(kSummaryTotalRow, " CASH VAL")) return std::nullopt;
    // Each trader's figure from the column after the one before (after the
    // row's label for the first).
    static constexpr int kFirst[4] = {10, kSummaryTraderCol[0] + 1, kSummaryTraderCol[1] + 1, kSummaryTraderCol[2] + 1};
    std::vector<float> totals;
    for (int t = 0; t < traders; ++t) {
        const auto v = NumberIn(s, kSummaryTotalRow, kFirst[t], kSummaryTraderCol[static_cast<std::size_t>(t)]);
        if (!v) return std::nullopt;
        totals.push_back(*v);
    }
    return totals;
}

}  // namespace quandril::computer
