#pragma once
// The keyboard of a game with computer traders. While a computer trader is
// at the keyboard, the keys the game reads come from its player, typed at a
// readable pace; otherwise they come from the person's keyboard. The game
// itself cannot tell the two apart.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "computer/computer_player.h"
#include "core/computer_level.h"
#include "core/ports.h"

namespace quandril::computer {

// Who answers the key the game asks for: a computer trader's number (1-4)
// during its turn, or one of these.
inline constexpr int kPersonAtKeyboard = 0;
inline constexpr int kAnyComputer = -1;  // a question between the turns while no person plays

// Passes every frame on and keeps the last: the screen the computer reads.
// The console presents right before it waits for a key, so at a key read
// the frame is exactly what a player sees.
class ScreenWatcher final : public Display {
public:
    explicit ScreenWatcher(Display& inner) : inner_(inner) {}
    void present(const Frame& frame) override {
        shown_ = &frame;
        inner_.present(frame);
    }
    const Frame* shown() const { return shown_; }

private:
    Display& inner_;
    const Frame* shown_ = nullptr;
};

// Pauses of the readable pace, in milliseconds.
struct Pace {
    std::int64_t beforeLine = 900;  // reading the screen before typing a command
    std::int64_t perKey = 100;      // about ten characters a second
    std::int64_t beforeEnter = 500;
    std::int64_t singleKey = 1500;  // a board stays up this long
    // How often a person's key is looked for while the computer pauses.
    static constexpr std::int64_t kWatchMs = 25;
};

class ComputerKeys final : public Keys {
public:
    // who() says who answers the key asked for now (see above); a person's
    // read that gives no key while who() has passed to a computer is
    // answered by that computer. speed makes
    // the pace that many times faster; 0 types without any pause.
    // level(t) is the level of computer trader t, asked when it first types.
    ComputerKeys(Keys& person, Clock& clock, const ScreenWatcher& screen, std::function<int()> who,
                 std::function<ComputerLevel(int)> level, float speed = 1.0f, Pace pace = {});

    int read() override;
    int poll() override;
    void flush() override;

private:
    struct Paced {
        int key;
        std::int64_t pauseMs;
    };

    void Plan(int who);
    // Waits, looking at the person's keyboard: a key there hurries the rest
    // of this trader's turn (or, without a person, of this question).
    void Pause(std::int64_t ms);
    bool TakePersonsKeys();
    std::int64_t Scaled(std::int64_t ms) const;

    Keys& person_;
    Clock& clock_;
    const ScreenWatcher& screen_;
    std::function<int()> who_;
    std::function<ComputerLevel(int)> level_;
    float speed_;
    Pace pace_;
    std::array<std::unique_ptr<ComputerPlayer>, 4> players_{};
    std::vector<Paced> queue_;  // from next_ on: the keys still to type
    std::size_t next_ = 0;
    int queued_ = kPersonAtKeyboard;  // whose keys are queued
    int current_ = kPersonAtKeyboard;
    bool hurried_ = false;            // for current_
};

}  // namespace quandril::computer
