#pragma once
// What one browser is shown, as the protocol's messages waiting to be
// sent: the cells that changed since the last frame it was sent, the
// status line and the panel when they change, the bell, its turn, where
// it plays (its seat, a rematch's game), the farewell. The
// room's View for a client that draws the cells itself; called with the
// room's lock held, it only queues, under a lock of its own. A browser that
// stops reading costs no more than kMostWaiting bytes: past that, what
// waits is given up for the latest screen sent whole, and where it plays.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "server/room/view.h"
#include "server/web/protocol.h"

namespace quandril::server::web {

inline constexpr std::size_t kMostWaiting = 256 * 1024;

class BrowserView final : public View {
public:
    // ready: called (without the lock) when a message comes to wait;
    // address: the door's, that the page's lines back are made of ("" for
    // none: the room's lines stand).
    explicit BrowserView(std::function<void()> ready, std::string address = "");

    void show(const Frame& frame, const std::string& status, const CompanionPanel* panel) override;
    void resize(int, int) override {}  // the page draws 40x25 at any size
    void bell() override;
    // The page has no title of its own to set; its person is called by a
    // turn message (a phone vibrates), never by the bell of an error.
    void turn(const std::string&, bool yours) override;
    // The last message: nothing is queued after it.
    void farewell(std::string_view line) override;
    std::string lineBack(const std::string& user, bool watching) const override;
    // The page is told the new game's path, to keep its token under it.
    void moved(const std::string& user, bool watching) override;

    // The door's side.
    void seat(const std::array<std::uint8_t, kTokenBytes>& token, const std::string& path);
    // The next message to send, if one waits.
    std::optional<std::string> take();
    // No more is to come (a farewell, or the door's end) and all was taken.
    bool done() const;
    // Nothing more is queued: a farewell was, or the door ends it.
    bool closed() const;
    void end();
    std::size_t waitingBytes() const;

private:
    // With the lock held; false when nothing was queued.
    bool push(std::string message, bool last = false);
    // Queued, and kept to be queued again if the page falls far behind.
    void pushKept(std::string message, std::string& kept);
    void notify();

    std::function<void()> ready_;
    const std::string address_;
    mutable std::mutex m_;
    std::deque<std::string> out_;
    std::size_t bytes_ = 0;
    std::optional<Frame> sent_;  // the frame the page has once what waits is taken
    std::string status_;
    std::string panel_;          // the last panel message queued
    std::string seat_, moved_;   // the last seat and moved messages queued, "" for none
    bool last_ = false;          // nothing more is queued
    bool greeted_ = false;       // the hello was taken
};

}  // namespace quandril::server::web
