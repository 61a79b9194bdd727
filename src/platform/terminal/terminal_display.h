#pragma once
// The Display port on a real terminal: frames go through the renderer, and
// a resize or a resume brings a full redraw of the latest frame. Keys typed
// while the window is too small for the screen (the renderer shows its
// notice instead) are thrown away: the player cannot see what they answer.
#include <string>

#include "core/ports.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/terminal/terminal_renderer.h"

namespace quandril {

class TerminalDisplay final : public Display {
public:
    TerminalDisplay(PosixTerminal& terminal, RenderOptions options);
    void present(const Frame& frame) override;

private:
    void apply(const TerminalEvents& events);
    void redraw(const TerminalEvents& events);
    void sized(TerminalSize size);

    PosixTerminal& terminal_;
    TerminalRenderer renderer_;
    std::string out_;
    bool tooSmall_ = false;
};

}  // namespace quandril
