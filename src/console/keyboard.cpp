#include "console/keyboard.h"

#include "core/screen_layout.h"

namespace quandril {

std::string ReadLine(Console& con, int limit) {
    std::string text;
    con.Locate(layout::kEntryRow, 1, true);
    con.Print("? ");
    // Before every key, what was typed while the screen was being written is
    // discarded; keys that arrived together while the entry waited stay, in
    // order. A paste is taken whole, as if typed key by key; one begun
    // before the entry is dropped.
    for (bool flush = true;;) {
        if (flush) con.FlushKeys();
        const int c = con.ReadEntryKey();
        flush = !con.Pasting();
        if (c == kPasteStart || c == kPasteEnd) continue;
        if (c == 8 && !text.empty()) {
            text.pop_back();
            con.Locate(layout::kEntryRow, layout::kEntryTextCol, true);
            con.Print(text);
            con.Print(" ");
            con.Locate(layout::kEntryRow, static_cast<int>(text.size()) + layout::kEntryTextCol, true);
            continue;
        }
        if (c == 13) {
            // A line end in a paste ends the entry; what follows it goes
            // the way of type-ahead.
            if (con.Pasting()) con.FlushKeys();
            con.Locate(layout::kEntryRow, layout::kEntryTextCol, true);
            con.PrintRepeat(' ', static_cast<int>(text.size()) + 1);
            if (text.empty()) return kEmptyEntryMark;
            return text;
        }
        if (c < 31 || c > 122) continue;
        if (static_cast<int>(text.size()) < limit) {
            text.push_back(static_cast<char>(c));
        }
        con.Locate(layout::kEntryRow, layout::kEntryTextCol, true);
        con.Print(text);
    }
}

char AskYesNo(Console& con) {
    for (;;) {
        con.Locate(layout::kEntryRow, 1, true);
        con.Print("? ");
        const int c = con.ReadKey();
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
            const char answer = static_cast<char>(c);
            con.Print(std::string_view(&answer, 1));
            return answer;
        }
    }
}

int PressAnyKey(Console& con) {
    con.FlushKeys();
    return con.ReadKey();
}

void WaitKeys(Console& con) {
    for (int pass = 0; pass < 2; ++pass) {
        const int first = con.PollKey();
        if (first == kNoKey) {
            // Nothing waiting: the reading changes at the next key press.
            con.ReadKey();
            continue;
        }
        // A key was waiting: the pass ends at the first reading that differs,
        // which at the latest is the empty queue.
        while (con.PollKey() == first) {
        }
    }
}

}  // namespace quandril
