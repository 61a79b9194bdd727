/*
 * In-memory ports for running the game without a real screen, keyboard, speaker or disk. Keys,
 * random draws and files come from queues and a map filled beforehand, while frames and speaker
 * calls are kept to be looked up as text or counts. Running out of scripted keys or draws throws
 * instead of waiting or inventing a value.
 */
#include "platform/headless/headless.h"

namespace quandril {

std::string HeadlessDisplay::Text(int row) const { return Text(row, 1, kCols); }

// Cells holding 0 read as blanks. Columns count from 1 and stop at kCols, so the text can be
// shorter than length; the row is not checked.
std::string FrameText(const Frame& frame, int row, int col, int length) {
    std::string out;
    for (int c = col; c < col + length && c <= kCols; ++c) {
        const std::uint8_t ch = frame.at(row, c).ch;
        out += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    return out;
}

std::string HeadlessDisplay::Text(int row, int col, int length) const { return FrameText(last, row, col, length); }

// The bar closing each row makes trailing blanks visible.
std::string HeadlessDisplay::Dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += Text(r) + "|\n";
    return out;
}

void ScriptedKeys::Press(const std::string& keys) {
    for (const char c : keys) script.push_back(static_cast<unsigned char>(c));
}

// The first key stays plain and the others carry kWithPrevious: for "abc", one read returns a and
// moves b and c to kept, where poll finds them.
void ScriptedKeys::Together(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        script.push_back(static_cast<unsigned char>(keys[i]) | (i == 0 ? 0 : kWithPrevious));
}

void ScriptedKeys::TypeAhead(const std::string& keys) {
    for (const char c : keys) typeAhead.push_back(static_cast<unsigned char>(c));
}

void ScriptedKeys::Paste(const std::string& text) {
    Press(kPasteStart);
    Press(text);
    Press(kPasteEnd);
}

namespace {
// The queue must not be empty; callers check first.
int TakeFront(std::deque<int>& keys) {
    const int k = keys.front();
    keys.pop_front();
    return k;
}
}  // namespace

int ScriptedKeys::read() {
    ++reads;
    if (!kept.empty()) return TakeFront(kept);
    if (!typeAhead.empty()) return TakeFront(typeAhead);
    // Runs before the check for an empty script, so the hook can still supply the key this read
    // returns.
    if (onRead) onRead();
    if (script.empty()) throw ScriptEnded();
    const int k = TakeFront(script) & ~kWithPrevious;
    while (!script.empty() && (script.front() & kWithPrevious) != 0) kept.push_back(TakeFront(script) & ~kWithPrevious);
    if (k == kPasteStart) {
        // The rest of the paste is there at once.
        auto end = script.begin();
        while (end != script.end() && *end != kPasteEnd) ++end;
        // Takes the end mark along. With no end mark, the whole remaining script counts as pasted.
        if (end != script.end()) ++end;
        typeAhead.insert(typeAhead.begin(), script.begin(), end);
        script.erase(script.begin(), end);
    }
    return k;
}

// Leaves the script alone: a scripted key shows up here only after a read has released it.
int ScriptedKeys::poll() {
    if (!kept.empty()) return TakeFront(kept);
    if (!typeAhead.empty()) return TakeFront(typeAhead);
    return kNoKey;
}

int RecordingSpeaker::Tones(float hertz) const {
    int n = 0;
    for (const auto& c : calls) n += (!c.isMusic && c.hertz == hertz) ? 1 : 0;
    return n;
}

std::vector<std::string> RecordingSpeaker::Tunes() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.isMusic) out.push_back(c.text);
    return out;
}

float ScriptedRandom::draw() {
    if (draws.empty()) throw DrawsExhausted();
    const float v = draws.front();
    draws.pop_front();
    ++taken;
    return v;
}

std::optional<std::string> MemoryFiles::read(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

// Sets where even when the file is missing, since the caller's error message needs it.
std::optional<std::string> MemoryFiles::readShipped(const std::string& name, std::string& where) {
    where = name;
    return read(name);
}

void MemoryFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    // Throws before storing, so the earlier contents survive a failed write.
    if (failWrites) throw FileFailure("cannot write " + name);
    files[name] = bytes;
}

}  // namespace quandril
