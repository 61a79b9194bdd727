#pragma once
// The file descriptors a server may hold, shared out: so many connections
// and games, with the descriptors that saves, the store and the hall of fame
// need kept back, so that a full server refuses newcomers with a line
// instead of failing a save or an accept. No door's types: any door uses it.
#include <cstdint>
#include <string>

namespace quandril::server {

// At most, held at once by one of each.
inline constexpr int kDescriptorsPerConnection = 2;  // its socket and its wake-up eventfd
inline constexpr int kDescriptorsPerGame = 1;        // its save or seat record being written
// Kept back for the rest: the standard streams, the listener, the signal
// pipe, the session loop, the host key, the hall of fame (written by one
// game at a time), the store's listings, and a socket accepted only to be
// closed.
inline constexpr int kDescriptorsKept = 64;
// Connections past the budget that are still let in far enough to be told
// why they are refused; past these, a connection is closed at once.
inline constexpr int kRefusalLane = 16;

struct DescriptorBudget {
    long limit = 0;       // the soft limit it was made from
    int connections = 0;  // connections at once, logging in or in a game
    int games = 0;        // games at once
    int refusing = 0;     // connections past the others, held to be told why
    int near = 0;         // from this many connections on, the log says it is near
};

// The budget under a limit of descriptors, at most the connections and
// games asked for. Zero connections when the limit leaves no room for one
// game of one connection.
DescriptorBudget BudgetFor(long limit, int wantedConnections, int wantedGames);
// The least limit under which one game of one connection fits.
long LeastDescriptorLimit();
// The start's log line: the budget and what it lowered.
std::string BudgetLine(const DescriptorBudget& budget, int wantedConnections, int wantedGames);

// What to do with a new connection when this many are open.
enum class Placement { Admit, Refuse, Close };
Placement Place(const DescriptorBudget& budget, int open);
// What a refused connection is told.
std::string FullText(const DescriptorBudget& budget);

// The soft limit raised to the hard one.
struct FileLimit {
    long before = 0, hard = 0, soft = 0;  // the soft limit before, the hard limit, the soft limit now
    std::string problem;                  // why it could not be raised, or ""
};
FileLimit RaiseFileLimit();
std::string FileLimitLine(const FileLimit& limit);

// A failing accept (out of descriptors, or the system's memory): logged once
// a second at most, and the listener left alone a while before the next
// try, longer while it keeps failing, so that a connection waiting in the
// backlog never makes the server spin.
class AcceptBackoff {
public:
    struct Step {
        int restMs = 0;    // leave the listener alone this long
        std::string line;  // to log, or ""
    };
    Step Failed(std::int64_t nowMs, const std::string& why);
    void Succeeded() { restMs_ = 0; }

    static constexpr int kFirstRestMs = 10;
    static constexpr int kLongestRestMs = 1000;
    static constexpr std::int64_t kLogEveryMs = 1000;

private:
    int restMs_ = 0;
    int unlogged_ = 0;  // failures since the last line
    std::int64_t loggedMs_ = 0;
    bool logged_ = false;
};

// The log's word that the connections near their budget: once on the way
// up, and again only after they have fallen well below it.
class NearLimitNote {
public:
    std::string Note(const DescriptorBudget& budget, int open);

private:
    bool said_ = false;
};

}  // namespace quandril::server
