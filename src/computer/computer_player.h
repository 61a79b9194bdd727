#pragma once
// One computer trader at the keyboard: what it types at the prompt on the
// screen, read as a player reads it.
#include <memory>
#include <optional>
#include <string>

#include "computer/bot.h"
#include "computer/screen.h"

namespace quandril::computer {

struct Answer {
    std::string keys;    // typed in order
    bool enter = false;  // then Enter: a line
};

class ComputerPlayer {
public:
    explicit ComputerPlayer(std::unique_ptr<Bot> bot) : bot_(std::move(bot)), statements_(bot_->ReadsWideFigures()) {}

    // What the trader types at this prompt; nullopt for the questions of the
    // start and the setup, which a trader's player does not answer.
    std::optional<Answer> AnswerTo(const ScreenText& s, Prompt prompt);

private:
    std::unique_ptr<Bot> bot_;
    StatementReader statements_;
};

// The answer at a prompt that needs no trader's view (the boards' closing
// line, the continue/save prompt, the transfer questions): go on, save
// nothing, give nothing. nullopt for any other prompt.
std::optional<Answer> PlainAnswer(Prompt prompt);

}  // namespace quandril::computer
