/*
 * Serves the operator's session over an SSH channel and decides which keys may open it. The
 * connection first asks AdminKeyListed whether the client's key is in the keys file, and calls
 * ServeAdmin only if it is. ServeAdmin gathers typed bytes into a line, hands it to AdminCommand
 * and writes the answer back with a new prompt. Commands reach games through the hub and
 * connections through the door's two functions, so nothing here holds a game or connection itself.
 * The caller ends the channel once ServeAdmin returns.
 */
#include "server/ssh/admin_door.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/visible_text.h"
#include "server/room/steady_clock.h"
#include "server/ssh/host_key.h"

namespace quandril::server {

namespace {

// Lines of an authorized_keys file the door reads at most, and their length.
constexpr int kMostKeyLines = 1000;
// A longer line is skipped by itself; the lines after it are still read.
constexpr std::size_t kLongestKeyLine = 16 * 1024;
constexpr std::size_t kLongestCommand = 80;

// A prefix test only: a made-up type such as "ssh-foo" passes here and is dropped when its key
// fails to import.
bool KeyType(const std::string& word) {
    return word.rfind("ssh-", 0) == 0 || word.rfind("ecdsa-", 0) == 0 || word.rfind("sk-", 0) == 0;
}

// Rounds down at each unit: 3,725,000 ms is 3725 s, shown as "1 h 2 min". A negative time shows as
// "0 s".
std::string Idle(std::int64_t ms) {
    const std::int64_t s = std::max<std::int64_t>(0, ms / 1000);
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min";
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
}

// The whole word must be a positive int: "3x" stops before its end, "0" and "-3" fail the last
// test, and a number too big for int sets ec.
bool Number(const std::string& text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

}  // namespace

bool AdminKeyListed(const std::string& file, const std::string& fingerprint, std::string& problem) {
    // A client let in without a key has an empty fingerprint, so it is turned down before the file
    // is opened.
    if (fingerprint.empty()) return false;
    std::ifstream in(file);
    if (!in) {
        if (errno != ENOENT) problem = file + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string line;
    // Blank lines and comments count too, so a key below the thousandth line is not found.
    for (int n = 0; n < kMostKeyLines && std::getline(in, line); ++n) {
        if (line.size() > kLongestKeyLine) continue;
        std::istringstream words(line);
        std::string word, type, blob;
        // [options] type base64 [comment]; options hold no blank outside quotes
        // in the keys a host lists, and a type word is found wherever it is.
        while (words >> word) {
            if (word[0] == '#') break;
            // A type with no word after it leaves type empty, and the line is skipped.
            if (KeyType(word) && words >> blob) {
                type = word;
                break;
            }
        }
        if (type.empty()) continue;
        ssh_key key = nullptr;
        if (ssh_pki_import_pubkey_base64(blob.c_str(), ssh_key_type_from_name(type.c_str()), &key) != SSH_OK) continue;
        const bool same = Fingerprint(key) == fingerprint;
        // The import allocated this key, so it is freed on a match and a mismatch alike, after its
        // fingerprint is taken.
        ssh_key_free(key);
        if (same) return true;
    }
    return false;
}

std::string AdminListing(const std::vector<GameSummary>& games, const std::vector<ConnectionSummary>& connections) {
    std::string text = "GAMES (" + std::to_string(games.size()) + ")\r\n";
    for (const GameSummary& g : games) {
        text += "  game " + std::to_string(g.number) + ": " + g.stage;
        if (g.year > 0) text += ", year " + std::to_string(g.year) + " quarter " + std::to_string(g.quarter);
        text += ", " + std::to_string(g.watchers) + (g.watchers == 1 ? " watcher" : " watchers");
        if (g.computers > 0) text += ", " + std::to_string(g.computers) + (g.computers == 1 ? " computer trader" : " computer traders");
        text += "\r\n";
        for (std::size_t i = 0; i < g.seats.size(); ++i) {
            const SeatSummary& s = g.seats[i];
            text += "    seat " + std::to_string(i + 1) + " " + VisibleText(s.name) + ": ";
            // A seat that is here without an address shows "here"; an empty seat shows no idle
            // time.
            text += s.here ? (s.address.empty() ? "here" : s.address) + ", idle " + Idle(s.idleMs) : "away";
            text += "\r\n";
        }
    }
    text += "CONNECTIONS (" + std::to_string(connections.size()) + ")\r\n";
    for (const ConnectionSummary& c : connections)
        text += "  connection " + std::to_string(c.id) + ": " + c.address + " port " + std::to_string(c.port) + ", " +
                c.doing + ", idle " + Idle(c.idleMs) + "\r\n";
    return text;
}

// Words must match in number as well as text: "end game 3 4" or "end game x" falls through to the
// list of commands. The door's hub and both its functions must be set, as they are called
// unchecked.
AdminAnswer AdminCommand(const std::string& line, const AdminDoor& door, std::int64_t nowMs) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || (w.size() == 1 && w[0] == "list"))
        return {AdminListing(door.hub->Summaries(nowMs), door.connections(nowMs)), false};
    if (w.size() == 1 && (w[0] == "quit" || w[0] == "exit")) return {"", true};
    int number = 0;
    if (w.size() == 3 && w[0] == "end" && w[1] == "game" && Number(w[2], number))
        return {door.hub->EndGame(number) ? "game " + w[2] + " ended: its people are told, and it waits in the store at its last save.\r\n"
                                          : "no live game has the number " + w[2] + ".\r\n",
                false};
    if (w.size() == 3 && w[0] == "end" && w[1] == "connection" && Number(w[2], number))
        return {door.endConnection(number) ? "connection " + w[2] + " ended.\r\n"
                                           : "no connection has the number " + w[2] + ".\r\n",
                false};
    return {"commands: list (or Enter), end game N, end connection N, quit\r\n", false};
}

void ServeAdmin(ssh_channel channel, const AdminDoor& door, const std::function<void(const std::string&)>& log) {
    const auto write = [&](const std::string& text) {
        return ssh_channel_write(channel, text.data(), static_cast<uint32_t>(text.size())) != SSH_ERROR;
    };
    const std::string prompt = "admin> ";
    std::int64_t lastMs = SteadyMs();
    // "help" is no command of its own: it matches nothing above and so brings the list of
    // commands.
    bool ok = write("quandril-server " + door.version + ": the operator's door\r\n" +
                    AdminListing(door.hub->Summaries(lastMs), door.connections(lastMs)) +
                    AdminCommand("help", door, lastMs).text + prompt);
    std::string typed;
    char buffer[256];
    while (ok && ssh_channel_is_open(channel) && !ssh_channel_is_eof(channel)) {
        // Waits a second at most, so the idle time is checked even when nothing is typed.
        const int n = ssh_channel_read_timeout(channel, buffer, sizeof buffer, 0, 1000);
        const std::int64_t now = SteadyMs();
        if (n == SSH_ERROR) break;
        if (n == 0) {
            if (now - lastMs >= kAdminIdleMs) {
                write("\r\nidle for too long: the door closes.\r\n");
                log("admin: closed, idle");
                break;
            }
            continue;
        }
        // Any bytes received restart the idle time, not just a finished command.
        lastMs = now;
        for (int i = 0; i < n && ok; ++i) {
            const unsigned char c = static_cast<unsigned char>(buffer[i]);
            if (c == 3 || c == 4) {  // Ctrl-C, Ctrl-D
                write("\r\n");
                return;
            }
            if (c == '\r' || c == '\n') {
                // A lone \n on an empty line is passed over as well, so the bare Enter that lists
                // must arrive as \r.
                if (c == '\n' && typed.empty()) continue;  // the \n of a \r\n
                const AdminAnswer answer = AdminCommand(typed, door, now);
                // Only "end" lines are logged, not listings. Their answers always close with
                // "\r\n", which the cut of two characters takes off; the empty answer of quit
                // cannot get here.
                if (typed.rfind("end ", 0) == 0) log("admin: " + typed + ": " + answer.text.substr(0, answer.text.size() - 2));
                typed.clear();
                if (answer.quit) {
                    write("\r\n");
                    return;
                }
                ok = write("\r\n" + answer.text + prompt);
            } else if (c == 127 || c == 8) {
                if (!typed.empty()) {
                    typed.pop_back();
                    // Steps back, blanks the character and steps back again, since the server does
                    // the echoing.
                    ok = write("\b \b");
                }
            } else if (c >= 32 && c < 127 && typed.size() < kLongestCommand) {
                // Only printable ASCII is kept, one column a byte, so one backspace erases exactly
                // one. Past the length limit, keys are dropped without an echo.
                typed += static_cast<char>(c);
                ok = write(std::string(1, static_cast<char>(c)));
            }
        }
    }
}

}  // namespace quandril::server
