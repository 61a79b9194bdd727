/*
 * Edits a chat line one key at a time, with every key that adds text going through AppendChat, and
 * limits sending by a sliding window of one minute over the times of lines already allowed.
 */
#include "server/room/chat.h"

namespace quandril::server {

namespace {
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;
constexpr int kDel = 127;
constexpr std::int64_t kMinuteMs = 60 * 1000;
}  // namespace

ChatEdit EditChat(std::string& line, int key) {
    if (key == kEnter) return ChatEdit::Send;
    if (key == kEsc || key == kChatKey) return ChatEdit::Cancel;
    if (key == kBackspace) {
        if (!line.empty()) line.pop_back();
        return ChatEdit::Typing;
    }
    if (key >= 0 && key <= 255) AppendChat(line, static_cast<unsigned char>(key));  // not cursor keys, paste marks
    return ChatEdit::Typing;
}

void AppendChat(std::string& line, unsigned char c) {
    std::string shown;
    if (c < 32) shown = {'^', static_cast<char>('@' + c)};
    else if (c == kDel) shown = "^?";
    else shown = std::string(1, static_cast<char>(c));
    // A control character takes two cells, so at 59 characters a letter still fits but ^A is
    // dropped whole, never cut to a bare caret.
    if (line.size() + shown.size() <= kLongestChatLine) line += shown;
}

bool ChatPace::allow(std::int64_t nowMs) {
    while (!sent_.empty() && nowMs - sent_.front() >= kMinuteMs) sent_.pop_front();
    // A refused line is not recorded, so trying again too early does not lengthen the wait.
    if (sent_.size() >= kChatLinesAMinute) return false;
    sent_.push_back(nowMs);
    return true;
}

}  // namespace quandril::server
