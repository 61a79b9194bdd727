#include "console/console.h"

#include <algorithm>

#include "core/number_text.h"

namespace quandril {

void Console::Locate(int row, int col) {
    row_ = std::clamp(row, 1, kRows);
    col_ = std::clamp(col, 1, kCols);
    wrapped_ = false;
    frame_.cursorRow = row_;
    frame_.cursorCol = col_;
}

void Console::Locate(int row, int col, bool cursorVisible) {
    Locate(row, col);
    frame_.cursorVisible = cursorVisible;
}

void Console::Scroll() {
    // Only reached when text runs past the last row: the screen moves up.
    std::copy(frame_.cells.begin() + kCols, frame_.cells.end(), frame_.cells.begin());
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

void Console::PrintChar(std::uint8_t code) {
    frame_.at(row_, col_) = Cell{code, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    Advance();
}

void Console::Print(std::string_view text) {
    for (char c : text) PrintChar(static_cast<std::uint8_t>(c));
}

void Console::PrintRepeat(std::uint8_t code, int count) {
    for (int i = 0; i < count; ++i) PrintChar(code);
}

void Console::EndLine() {
    if (!wrapped_) {
        col_ = 1;
        if (row_ < kRows) ++row_; else Scroll();
    }
    wrapped_ = false;
    frame_.cursorRow = row_;
    frame_.cursorCol = col_;
}

void Console::PrintNumber(float x) {
    Print(NumberText(x));
    Print(" ");
}

void Console::PrintNumberAt(int row, int col, float x) {
    const std::string text = NumberText(x);
    Locate(row, std::max(1, col - static_cast<int>(text.size()) + 1));
    Print(text);
    Print(" ");
}

void Console::Tab(int col) {
    col = std::clamp(col, 1, kCols);
    if (col_ > col) {
        EndLine();
    }
    while (col_ < col) PrintChar(' ');
}

void Console::Cls() {
    frame_.cells.fill(Cell{32, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
    Locate(1, 1);
}

void Console::ApplyColours() {
    fg_ = std::clamp(ForeColour, 0, 15);
    bg_ = std::clamp(BackColour, 0, 7);
}

void Console::ApplyColoursWithBorder() {
    ApplyColours();
    frame_.border = static_cast<std::uint8_t>(std::clamp(BorderColour, 0, 15));
}

void Console::SetCurrentColours(int fore, int back) {
    fg_ = std::clamp(fore, 0, 15);
    bg_ = std::clamp(back, 0, 7);
}

void Console::Restore(const Snapshot& s) {
    frame_ = s.frame;
    row_ = s.row;
    col_ = s.col;
    wrapped_ = s.wrapped;
    fg_ = s.fg;
    bg_ = s.bg;
    ForeColour = s.fore;
    BackColour = s.back;
    BorderColour = s.border;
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
        if (!TakePasteMarker(key) && !pasting_) return key;
    }
}

int Console::PollKey() {
    display_.present(frame_);
    for (;;) {
        const int key = keys_.poll();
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
    nextTickerFrame_ = std::max(nextTickerFrame_, clock_.nowMs()) + kTickerFrameMs;
}

}  // namespace quandril
