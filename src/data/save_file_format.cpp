#include "data/save_file_format.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "core/number_text.h"
#include "core/visible_text.h"
#include "rules/new_game.h"

namespace quandril {

namespace {

// Every number carries its sign position and one trailing blank, as on screen.
void PutNumber(std::string& out, float x) {
    out += NumberText(x);
    out += ' ';
}

void PutLineEnd(std::string& out) { out += "\r\n"; }

std::string Of(const char* what, int index) { return std::string(what) + " " + std::to_string(index); }

constexpr float kNoLimit = std::numeric_limits<float>::infinity();

bool IsWhole(float x) { return std::floor(x) == x; }

// Reads the file's items in order. Numbers are separated by blanks, commas
// or line ends; texts run to the end of their line.
class Reader {
public:
    Reader(const std::string& text, std::string& problem) : text_(text), problem_(problem) {}

    // Skips separators and empty lines; false at the end of the text.
    bool MoreItems() {
        while (pos_ < text_.size() && IsSeparator(text_[pos_])) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        return pos_ < text_.size();
    }

    bool Number(float& x, const std::string& what) {
        if (!MoreItems()) return Fail(what + ": the file ends before it");
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
        const std::string item = text_.substr(start, pos_ - start);
        bool ok = false;
        std::size_t end = 0;
        const float v = ReadLeadingNumber(item, 0, &ok, &end);
        if (!ok || end != item.size() || !std::isfinite(v))
            return Fail(what + ": \"" + VisibleText(item) + "\" is not a number");
        x = v;
        return true;
    }

    // A number that must lie in [low, high] (and be whole when asked).
    bool Number(float& x, const std::string& what, float low, float high, bool whole) {
        if (!Number(x, what)) return false;
        if (x < low || x > high || (whole && !IsWhole(x)))
            return Fail(what + ": " + NumberText(x) + " is out of range");
        return true;
    }

    // A whole number in [low, high], kept as an int.
    bool Whole(int& n, const std::string& what, int low, int high) {
        float x = 0;
        if (!Number(x, what, static_cast<float>(low), static_cast<float>(high), true)) return false;
        n = static_cast<int>(x);
        return true;
    }

    // A flag, saved as the number 0 or 1.
    bool Flag(bool& flag, const std::string& what) {
        int n = 0;
        if (!Whole(n, what, 0, 1)) return false;
        flag = n == 1;
        return true;
    }

    // What is left of the current line, leading blanks dropped.
    bool RestOfLine(std::string& s, const std::string& what) {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return Line(s, what);
    }

    // The whole next line, as it stands.
    bool Line(std::string& s, const std::string& what) {
        const std::size_t lf = text_.find('\n', pos_);
        if (lf == std::string::npos) return Fail(what + ": the file ends before it");
        std::size_t end = lf;
        if (end > pos_ && text_[end - 1] == '\r') --end;
        s = text_.substr(pos_, end - pos_);
        pos_ = lf + 1;
        ++line_;
        return true;
    }

    bool Fail(const std::string& what) {
        problem_ = "line " + std::to_string(line_) + ", " + what;
        return false;
    }

private:
    static bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

    const std::string& text_;
    std::string& problem_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

bool ReadProgress(Reader& in, GameState& st) {
    return in.Whole(st.TraderCount, "the number of traders", 1, kTraders) &&
           in.Number(st.Year, "the year", 1.0f, 16.0f, true) &&
           in.Number(st.Quarter, "the quarter", 1.0f, 4.0f, true) &&
           in.Number(st.PrevStockAvg, "the stock average") &&
           in.Number(st.PrevRealEstateAvg, "the real estate average") &&
           in.Number(st.PrevMetalsAvg, "the metals average") &&
           in.Number(st.AdviceFee, "the advice fee") &&
           in.Flag(st.HistoryFull, "the history-full mark") &&
           in.Number(st.HistoryNext, "the next history slot", 2.0f, 32.0f, true);
}

bool ReadAccounts(Reader& in, GameState& st) {
    for (int t = 1; t <= st.TraderCount; ++t) {
        const std::string of = " of trader " + std::to_string(t);
        for (int k = 1; k <= kInvestments; ++k)
            if (!in.Number(st.Shares(t, k), Of("shares of investment", k) + of, 0.0f, kNoLimit, false))
                return false;
        if (!in.Number(st.Cash(t), "the cash" + of)) return false;
        if (!in.Number(st.TotalAssets(t), "the total assets" + of)) return false;
    }
    return true;
}

bool ReadTraderSlots(Reader& in, GameState& st) {
    for (int t = 1; t <= kTraders; ++t) {
        const std::string of = " of trader slot " + std::to_string(t);
        if (!in.Number(st.IraShares(t), "the IRA shares" + of, 0.0f, kNoLimit, false) ||
            !in.Number(st.LastYearAssets(t), "the last year's assets" + of) ||
            !in.Number(st.TaxPaid(t), "the tax paid" + of) ||
            !in.RestOfLine(st.TraderInitials(t), "the initials" + of) ||
            !in.Line(st.TraderName(t), "the name" + of))
            return false;
        // No longer than the entry allows: the statement's heading has room for no more.
        constexpr auto kInitials = static_cast<std::size_t>(kLongestInitials);
        constexpr auto kName = static_cast<std::size_t>(kLongestName);
        if (st.TraderInitials(t).size() > kInitials) st.TraderInitials(t).resize(kInitials);
        if (st.TraderName(t).size() > kName) st.TraderName(t).resize(kName);
    }
    return true;
}

bool ReadInvestmentBlocks(Reader& in, GameState& st) {
    for (int k = 1; k <= kInvestments; ++k) {
        const std::string of = " of investment " + std::to_string(k);
        if (!in.Number(st.Price(k), "the price" + of) ||
            !in.Number(st.PrevPrice(k), "the previous price" + of) ||
            !in.Number(st.TrendLeft(k), "the quarters left in the trend" + of) ||
            !in.Number(st.TrendDir(k), "the trend direction" + of, -1.0f, 1.0f, true))
            return false;
        for (int s = 1; s <= kHistorySlots; ++s)
            if (!in.Number(st.PriceHistory(k, s), Of("history slot", s) + of)) return false;
    }
    return true;
}

}  // namespace

std::string WriteSaveFile(const GameState& st) {
    std::string out;
    for (float x : {static_cast<float>(st.TraderCount), st.Year, st.Quarter, st.PrevStockAvg, st.PrevRealEstateAvg,
                    st.PrevMetalsAvg, st.AdviceFee, st.HistoryFull ? 1.0f : 0.0f, st.HistoryNext})
        PutNumber(out, x);
    PutLineEnd(out);

    for (int t = 1; t <= st.TraderCount; ++t)
        for (int c = 1; c <= kAccountColumns; ++c) {
            PutNumber(out, st.TraderAccount(t, c));
            PutLineEnd(out);
        }

    // All four slots, also those of traders who do not play.
    for (int t = 1; t <= kTraders; ++t) {
        PutNumber(out, st.IraShares(t));
        PutNumber(out, st.LastYearAssets(t));
        PutNumber(out, st.TaxPaid(t));
        out += st.TraderInitials(t);
        PutLineEnd(out);
        out += st.TraderName(t);
        PutLineEnd(out);
    }

    for (int k = 1; k <= kInvestments; ++k) {
        for (float x : {st.Price(k), st.PrevPrice(k), st.TrendLeft(k), st.TrendDir(k)}) PutNumber(out, x);
        PutLineEnd(out);
        for (int s = 1; s <= kHistorySlots; ++s) {
            PutNumber(out, st.PriceHistory(k, s));
            PutLineEnd(out);
        }
    }
    return out;
}

namespace {

// The text without a DOS end-of-file mark (code 26, perhaps followed by a
// line end); a last line that the mark ends counts as ended.
std::string WithoutEndOfFileMark(const std::string& text) {
    std::string_view body = text;
    if (body.ends_with("\r\n")) {
        body.remove_suffix(2);
    } else if (body.ends_with('\n')) {
        body.remove_suffix(1);
    }
    if (!body.ends_with('\x1a')) return text;
    body.remove_suffix(1);
    std::string ended(body);
    if (!ended.ends_with('\n')) ended += "\r\n";
    return ended;
}

}  // namespace

bool ReadSaveFile(const std::string& file, GameState& scratch, std::string& problem) {
    const std::string text = WithoutEndOfFileMark(file);
    Reader in(text, problem);
    // Every line of a whole file is ended; an unended last line means the
    // file was cut short, even where what is there would still read.
    if (!text.empty() && text.back() != '\n') {
        problem = "the last line is not ended: the file is cut short";
        return false;
    }
    if (!ReadProgress(in, scratch) || !ReadAccounts(in, scratch) || !ReadTraderSlots(in, scratch)) return false;
    // The investment blocks may come again; every set must be complete.
    do {
        if (!ReadInvestmentBlocks(in, scratch)) return false;
    } while (in.MoreItems());
    return true;
}

}  // namespace quandril
