#include "console/keyboard.h"

namespace quandril {

namespace {
std::string KeyText(int key) {
    if (key < 0 || key > 255) return std::string(1, '\0');
    return std::string(1, static_cast<char>(key));
}
}  // namespace

void ReadLine(Console& con) {
    con.InputText.clear();
    con.Locate(24, 1, true);
    con.Print("? ");
    for (;;) {
        con.FlushKeys();
        const int c = con.ReadKey();
        if (c == 8 && !con.InputText.empty()) {
            con.InputText.pop_back();
            con.Locate(24, 3, true);
            con.Print(con.InputText);
            con.Print(" ");
            con.Locate(24, static_cast<int>(con.InputText.size()) + 3, true);
            continue;
        }
        if (c == 13) {
            con.Locate(24, 3, true);
            con.PrintRepeat(' ', static_cast<int>(con.InputText.size()) + 1);
            if (con.InputText.empty()) con.InputText.push_back(kEmptyEntryMark[0]);
            return;
        }
        if (c < 31 || c > 122) continue;
        if (static_cast<int>(con.InputText.size()) < con.InputLimit) {
            con.InputText.push_back(static_cast<char>(c));
        }
        con.Locate(24, 3, true);
        con.Print(con.InputText);
    }
}

void AskYesNo(Console& con) {
    for (;;) {
        con.Locate(24, 1, true);
        con.Print("? ");
        const int c = con.ReadKey();
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
            con.InputText = KeyText(c);
            con.Print(con.InputText);
            return;
        }
    }
}

void PressAnyKey(Console& con) {
    con.FlushKeys();
    con.KeyAnswer = KeyText(con.ReadKey());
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
