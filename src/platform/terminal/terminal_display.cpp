#include "platform/terminal/terminal_display.h"

namespace quandril {

TerminalDisplay::TerminalDisplay(PosixTerminal& terminal, RenderOptions options)
    : terminal_(terminal), renderer_(options) {
    sized(terminal_.size());
    // While the game waits in the kernel, signals still get the screen redrawn.
    terminal_.setEventHandler([this](const TerminalEvents& events) { redraw(events); });
}

void TerminalDisplay::sized(TerminalSize size) {
    size_ = size;
    renderer_.resize(size.rows, size.cols);
    const bool tooSmall = size.rows < kRows || size.cols < kCols;
    // What was typed meanwhile and is still unread goes too.
    if (tooSmall_ && !tooSmall) terminal_.discardInput();
    tooSmall_ = tooSmall;
    terminal_.setDiscarding(tooSmall);
}

void TerminalDisplay::apply(const TerminalEvents& events) {
    if (events.resized) sized(terminal_.size());
    if (events.resumed) renderer_.invalidate();
}

void TerminalDisplay::surround() {
    if (surround_) renderer_.setSurround(surround_(size_));
}

void TerminalDisplay::redraw(const TerminalEvents& events) {
    apply(events);
    surround();
    out_.clear();
    renderer_.redraw(out_);
    if (!out_.empty()) terminal_.write(out_);
}

void TerminalDisplay::present(const Frame& frame) {
    apply(terminal_.takeEvents());
    surround();
    out_.clear();
    renderer_.render(frame, out_);
    if (!out_.empty()) terminal_.write(out_);
}

}  // namespace quandril
