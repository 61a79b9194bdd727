/*
 * Turns a recognised prompt into keys: the transaction prompt goes to the trader's bot with the
 * statement read from the screen, the others to fixed answers or none.
 */
#include "computer/computer_player.h"

namespace quandril::computer {

std::optional<Answer> PlainAnswer(Prompt prompt) {
    switch (prompt) {
        case Prompt::PressToContinue:
        case Prompt::ContinueOrSave: return Answer{"c", false};
        case Prompt::TransferWho: return Answer{"1", true};
        case Prompt::TransferAmount: return Answer{"0", true};
        case Prompt::Unknown:
        case Prompt::ColourQuestion:
        case Prompt::ContinuationQuestion:
        case Prompt::TraderCount:
        case Prompt::Initials:
        case Prompt::Name:
        case Prompt::Transaction: break;
    }
    return std::nullopt;
}

std::optional<Answer> ComputerPlayer::AnswerTo(const ScreenText& s, Prompt prompt) {
    // An empty command is still an answer and types Enter alone, unlike nullopt, which leaves the
    // prompt unanswered.
    if (prompt == Prompt::Transaction) return Answer{bot_->Command(statements_.Read(s)), true};
    return PlainAnswer(prompt);
}

}  // namespace quandril::computer
