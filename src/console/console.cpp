/*
 * Keeps a text screen as a grid of cells in memory and hands it to the display before keys are
 * read and when a ticker frame is due. The output methods write cells at the cursor in the current
 * colours, then bring the frame's copy of the cursor in step. Filling the last column wraps at
 * once and sets wrapped_, which EndLine uses up so that a full row is not followed by an empty
 * one. The key readers share pasting_, which the paste markers switch.
 */
#include "console/console.h"

#include <algorithm>
#include <cstring>

#include "core/number_text.h"

namespace quandril {

void Console::Scroll() {
    // Only reached when text runs past the last row: the screen moves up.
    std::copy(frame_.cells.begin() + kCols, frame_.cells.end(), frame_.cells.begin());
    // The copy leaves the old last row standing, so it is blanked here in the current colours.
    for (int c = 1; c <= kCols; ++c) frame_.at(kRows, c) = Cell{32, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
}

void Console::Advance() {
    if (col_ < kCols) {
        ++col_;
        wrapped_ = false;
    } else {
        col_ = 1;
        if (row_ < kRows) ++row_; else Scroll();
        wrapped_ = true;
    }
    frame_.cursorRow = row_;
    frame_.cursorCol = col_;
}

// Writes cells a row at a time and moves the cursor once per row: the same
// cells and cursor as character by character, which the screens do a lot.
template <typename CodeAt>
void Console::PrintRun(std::size_t count, CodeAt code) {
    std::size_t done = 0;
    while (done < count) {
        // The cursor's own cell counts as room: from column 38, five cells go as three, a wrap,
        // then two, ending at column 3.
        const std::size_t room = static_cast<std::size_t>(kCols - col_ + 1);
        const std::size_t n = std::min(room, count - done);
        Cell* cell = &frame_.at(row_, col_);
        const auto fg = static_cast<std::uint8_t>(fg_);
        const auto bg = static_cast<std::uint8_t>(bg_);
        for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{code(done + i), fg, bg};
        done += n;
        if (n < room) {
            col_ += static_cast<int>(n);
            wrapped_ = false;
            frame_.cursorCol = col_;
        } else {
            // Advance wraps only from the last column, so col_ is set there first.
            col_ = kCols;
            Advance();
        }
    }
}

void Console::PrintRepeat(std::uint8_t code, int count) {
    if (count <= 0) return;
    if (count >= kCols - col_ + 1) return PrintRepeatWrapping(code, count);
    // Four cells to a store: runs of blanks over most of a row are common.
    // The last four overlap the ones before rather than go one at a time.
    const Cell cell = WithCode(ColourWord(), code);
    Cell* to = &frame_.at(row_, col_);
    constexpr int kFour = 4;
    if (count < kFour) {
        std::fill_n(to, count, cell);
    } else {
        const Cell four[kFour] = {cell, cell, cell, cell};
        // For a count of 10 the loop writes cells 0-7 and the closing store 6-9; a count of 4
        // skips the loop.
        for (int done = 0; done < count - kFour; done += kFour) std::memcpy(to + done, four, sizeof four);
        std::memcpy(to + count - kFour, four, sizeof four);
    }
    col_ += count;
    wrapped_ = false;
    frame_.cursorCol = col_;
}

void Console::PrintWrapping(std::string_view text) {
    PrintRun(text.size(), [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); });
}

void Console::PrintRepeatWrapping(std::uint8_t code, int count) {
    PrintRun(static_cast<std::size_t>(count), [code](std::size_t) { return code; });
}

void Console::EndLine() {
    // After a wrap the cursor is already on the next row, so only the flag is cleared; a second
    // call moves on.
    if (!wrapped_) {
        col_ = 1;
        if (row_ < kRows) ++row_; else Scroll();
    }
    wrapped_ = false;
    frame_.cursorRow = row_;
    frame_.cursorCol = col_;
}

void Console::PrintNumber(float x) {
    char whole[kWholeNumberTextMax + 1];
    if (const std::size_t n = WholeNumberText(x, whole)) {
        whole[n] = ' ';
        Print({whole, n + 1});
        return;
    }
    Print(NumberText(x));
    Print(" ");
}

void Console::PrintNumberAt(int row, int col, float x) {
    char whole[kWholeNumberTextMax + 1];
    if (const std::size_t n = WholeNumberText(x, whole)) {
        whole[n] = ' ';
        // Three characters ending at column 10 start at 8. A number too wide for col starts at
        // column 1 and ends to the right of it.
        Locate(row, std::max(1, col - static_cast<int>(n) + 1));
        Print({whole, n + 1});
        return;
    }
    const std::string text = NumberText(x);
    Locate(row, std::max(1, col - static_cast<int>(text.size()) + 1));
    Print(text);
    Print(" ");
}

void Console::Tab(int col) {
    col = std::clamp(col, 1, kCols);
    // A cursor already past col goes to the next row first; one standing on col prints nothing.
    if (col_ > col) {
        EndLine();
    }
    while (col_ < col) PrintChar(' ');
}

void Console::Cls() {
    const Cell blank{32, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    std::fill_n(frame_.cells.data(), kCols, blank);
    for (int r = 1; r < kRows; ++r) std::copy_n(frame_.cells.data(), kCols, frame_.cells.data() + r * kCols);
    Locate(1, 1);
}

void Console::ApplyColoursWithBorder() {
    ApplyColours();
    frame_.border = static_cast<std::uint8_t>(std::clamp(border_, 0, 15));
}

void Console::Restore(const Snapshot& s) {
    frame_ = s.frame;
    row_ = s.row;
    col_ = s.col;
    wrapped_ = s.wrapped;
    fg_ = s.fg;
    bg_ = s.bg;
    fore_ = s.fore;
    back_ = s.back;
    border_ = s.border;
}

bool Console::TakePasteMarker(int key) {
    if (key == kPasteStart) pasting_ = true;
    if (key == kPasteEnd) pasting_ = false;
    return key == kPasteStart || key == kPasteEnd;
}

int Console::ReadKey() {
    display_.present(frame_);
    for (;;) {
        const int key = keys_.read();
        // The marker test comes first, so that the end marker is noticed while pasting_ drops
        // everything else.
        if (!TakePasteMarker(key) && !pasting_) return key;
    }
}

int Console::PollKey() {
    display_.present(frame_);
    for (;;) {
        const int key = keys_.poll();
        // An empty queue is reported even inside an unfinished paste, so the loop does not spin
        // until the end marker.
        if (key == kNoKey || (!TakePasteMarker(key) && !pasting_)) return key;
    }
}

int Console::ReadEntryKey() {
    display_.present(frame_);
    const int key = keys_.read();
    TakePasteMarker(key);
    return key;
}

void Console::PresentTickerFrame() {
    clock_.sleepUntilMs(nextTickerFrame_);
    display_.present(frame_);
    // Counting from the later time avoids a burst after a delay: due at 1000 but shown at 1120,
    // the next is due at 1170.
    nextTickerFrame_ = std::max(nextTickerFrame_, clock_.nowMs()) + kTickerFrameMs;
}

}  // namespace quandril
