/*
 * Turns frames and terminal events into bytes for the terminal. Frames and events alike first take
 * in a new size or a resume, then ask for the surround at that size, then have the renderer fill
 * out_ for sending.
 */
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
    if (cast_) cast_->Resized(size.cols, size.rows);
    renderer_.resize(size.rows, size.cols);
    const bool tooSmall = size.rows < kRows || size.cols < kCols;
    // What was typed meanwhile and is still unread goes too.
    if (tooSmall_ && !tooSmall) terminal_.discardInput();
    // Set only after the test above, which needs the previous state to notice the window growing
    // back.
    tooSmall_ = tooSmall;
    terminal_.setDiscarding(tooSmall);
}

void TerminalDisplay::apply(const TerminalEvents& events) {
    if (events.resized) sized(terminal_.size());
    // A resize already makes the renderer forget what is shown; a resume at the same size would
    // otherwise get only differences.
    if (events.resumed) renderer_.invalidate();
}

void TerminalDisplay::send() {
    if (out_.empty()) return;
    terminal_.write(out_);
    if (cast_) cast_->Output(out_);
}

void TerminalDisplay::surround() {
    if (surround_) renderer_.setSurround(surround_(size_));
}

void TerminalDisplay::redraw(const TerminalEvents& events) {
    apply(events);
    surround();
    // The renderer appends, so the previous output must go first.
    out_.clear();
    renderer_.redraw(out_);
    send();
}

void TerminalDisplay::present(const Frame& frame) {
    apply(terminal_.takeEvents());
    surround();
    out_.clear();
    renderer_.render(frame, out_);
    send();
}

}  // namespace quandril
