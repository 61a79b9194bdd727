#include "server/web/browser_view.h"

#include "app/companion_panel.h"
#include "server/web/browser_lines.h"

namespace quandril::server::web {

namespace {
// The rooms take chat lines: the page offers its entry.
constexpr std::uint8_t kHelloFlags = kHelloTakesChat;
}  // namespace

BrowserView::BrowserView(std::function<void()> ready, std::string address)
    : ready_(std::move(ready)), address_(std::move(address)) {
    std::lock_guard lock(m_);
    push(EncodeHello(kHelloFlags));
}

void BrowserView::notify() {
    if (ready_) ready_();
}

bool BrowserView::push(std::string message, bool last) {
    if (last_ || message.empty()) return false;
    bytes_ += message.size();
    out_.push_back(std::move(message));
    last_ = last;
    if (bytes_ > kMostWaiting && sent_ && !last) {
        // Far behind: the page is sent the screen anew, whole, with the
        // status line and panel it last had, and where it plays.
        out_.clear();
        bytes_ = 0;
        for (std::string m : {greeted_ ? std::string() : EncodeHello(kHelloFlags), seat_, moved_,
                              EncodeCells(nullptr, *sent_), EncodeStatus(status_), panel_}) {
            if (m.empty()) continue;
            bytes_ += m.size();
            out_.push_back(std::move(m));
        }
    }
    return true;
}

void BrowserView::show(const Frame& frame, const std::string& status, const CompanionPanel* panel) {
    bool queued = false;
    {
        std::lock_guard lock(m_);
        if (last_) return;
        // What the page is to have is set first: a push past the bound
        // sends the page what is set, whole.
        std::string cells = EncodeCells(sent_ ? &*sent_ : nullptr, frame);
        sent_ = frame;
        queued |= push(std::move(cells));
        if (status != status_) {
            status_ = status;
            queued |= push(EncodeStatus(status));
        }
        // The page's panel is as wide as the screen and as tall; the page
        // has no key that leaves, so the panel tells none.
        if (panel) {
            std::string m = EncodePanel(panel->Rows(kCols, kRows, ""), kCols);
            if (m != panel_) {
                panel_ = m;
                queued |= push(std::move(m));
            }
        }
    }
    if (queued) notify();
}

void BrowserView::bell() {
    {
        std::lock_guard lock(m_);
        if (!push(EncodeBell())) return;
    }
    notify();
}

void BrowserView::turn(const std::string&, bool yours) {
    if (!yours) return;
    {
        std::lock_guard lock(m_);
        if (!push(EncodeTurn())) return;
    }
    notify();
}

void BrowserView::farewell(std::string_view line) {
    {
        std::lock_guard lock(m_);
        if (!push(EncodeFarewell(line), true)) return;
    }
    notify();
}

std::string BrowserView::lineBack(const std::string& user, bool watching) const {
    return address_.empty() ? "" : BrowserLine(address_, user, watching);
}

void BrowserView::pushKept(std::string message, std::string& kept) {
    kept = message;
    push(std::move(message));
}

void BrowserView::seat(const std::array<std::uint8_t, kTokenBytes>& token, const std::string& path) {
    {
        std::lock_guard lock(m_);
        if (last_) return;
        pushKept(EncodeSeat(token, path), seat_);
        moved_.clear();  // the seat's path is the newer
    }
    notify();
}

void BrowserView::moved(const std::string& user, bool watching) {
    {
        std::lock_guard lock(m_);
        if (last_) return;
        pushKept(EncodeMoved(watching ? "watch-" + user : user), moved_);
    }
    notify();
}

void BrowserView::end() {
    {
        std::lock_guard lock(m_);
        last_ = true;
    }
    notify();
}

std::optional<std::string> BrowserView::take() {
    std::lock_guard lock(m_);
    if (out_.empty()) return std::nullopt;
    std::string m = std::move(out_.front());
    out_.pop_front();
    bytes_ -= m.size();
    greeted_ = true;
    return m;
}

bool BrowserView::done() const {
    std::lock_guard lock(m_);
    return last_ && out_.empty();
}

bool BrowserView::closed() const {
    std::lock_guard lock(m_);
    return last_;
}

std::size_t BrowserView::waitingBytes() const {
    std::lock_guard lock(m_);
    return bytes_;
}

}  // namespace quandril::server::web
