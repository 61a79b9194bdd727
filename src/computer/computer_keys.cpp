#include "computer/computer_keys.h"

#include <algorithm>

#include "computer/levels.h"

namespace quandril::computer {

namespace {
constexpr int kEnter = 13;
}  // namespace

ComputerKeys::ComputerKeys(Keys& person, Clock& clock, const ScreenWatcher& screen, std::function<int()> who,
                           std::function<ComputerLevel(int)> level, float speed, Pace pace)
    : person_(person), clock_(clock), screen_(screen), who_(std::move(who)), level_(std::move(level)), speed_(speed),
      pace_(pace) {}

std::int64_t ComputerKeys::Scaled(std::int64_t ms) const {
    // At speed 2 a pause of 900 ms becomes 450; a speed of zero or less gives no pause, which also
    // avoids dividing by zero.
    if (speed_ <= 0.0f) return 0;
    return static_cast<std::int64_t>(static_cast<float>(ms) / speed_);
}

int ComputerKeys::read() {
    const int who = who_();
    if (who != current_) {
        current_ = who;
        hurried_ = false;
    }
    if (who == kPersonAtKeyboard) {
        queue_.clear();
        next_ = 0;
        // No key, and the keyboard has passed to a computer meanwhile (one
        // standing in for a person): it types instead.
        const int key = person_.read();
        if (key != kNoKey || who_() == kPersonAtKeyboard) return key;
        return read();
    }
    if (next_ >= queue_.size() || queued_ != who) {
        queue_.clear();
        next_ = 0;
        Plan(who);
    }
    // A screen the computer has no answer for: a person has to help out.
    if (next_ >= queue_.size()) return person_.read();
    const Paced key = queue_[next_++];
    Pause(key.pauseMs);
    return key.key;
}

int ComputerKeys::poll() {
    if (who_() == kPersonAtKeyboard) return person_.poll();
    // A computer never types ahead; a person's key meanwhile hurries it.
    if (TakePersonsKeys()) hurried_ = true;
    return kNoKey;
}

void ComputerKeys::flush() {
    if (who_() == kPersonAtKeyboard) {
        person_.flush();
        return;
    }
    // The game discards what was typed ahead; the computer's next keys are
    // not typed yet, but a person's key is a request to hurry.
    if (TakePersonsKeys()) hurried_ = true;
}

void ComputerKeys::Plan(int who) {
    queued_ = who;
    if (screen_.shown() == nullptr) return;
    const ScreenText screen(*screen_.shown());
    const Prompt prompt = Classify(screen).prompt;
    std::optional<Answer> answer;
    if (who >= 1 && who <= static_cast<int>(players_.size())) {
        auto& player = players_[static_cast<std::size_t>(who - 1)];
        // Built at the trader's first prompt and kept, so the bot's turn state and the last
        // statement read survive from one prompt to the next.
        if (!player) player = std::make_unique<ComputerPlayer>(MakeComputerTrader(level_(who), who));
        answer = player->AnswerTo(screen, prompt);
    } else {
        answer = PlainAnswer(prompt);
    }
    if (!answer) return;
    if (!answer->enter) {
        for (char c : answer->keys) queue_.push_back({static_cast<unsigned char>(c), pace_.singleKey});
        return;
    }
    for (std::size_t i = 0; i < answer->keys.size(); ++i)
        queue_.push_back({static_cast<unsigned char>(answer->keys[i]), i == 0 ? pace_.beforeLine : pace_.perKey});
    // An empty answer is Enter alone, so Enter takes the reading pause itself; at the default pace
    // "*" comes after 900 ms and its Enter 500 ms later.
    queue_.push_back({kEnter, answer->keys.empty() ? pace_.beforeLine : pace_.beforeEnter});
}

bool ComputerKeys::TakePersonsKeys() {
    bool any = false;
    while (person_.poll() != kNoKey) any = true;
    return any;
}

void ComputerKeys::Pause(std::int64_t ms) {
    if (TakePersonsKeys()) hurried_ = true;
    const std::int64_t wait = Scaled(ms);
    if (hurried_ || wait <= 0) return;
    const std::int64_t until = clock_.nowMs() + wait;
    for (;;) {
        const std::int64_t now = clock_.nowMs();
        if (now >= until) return;
        // Sleeps in short slices so that a key is noticed soon; the minimum keeps the last slice
        // from running past the end.
        clock_.sleepUntilMs(std::min(until, now + Pace::kWatchMs));
        if (TakePersonsKeys()) {
            hurried_ = true;
            return;
        }
    }
}

}  // namespace quandril::computer
