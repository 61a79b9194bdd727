// The browsers' door without a network: whose origin may play, which paths
// are files and what policy they carry, what waits for a browser (and what
// a browser that stops reading costs), the seat key a token gives, and the
// line each door's farewell gives back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/companion_panel.h"
#include "server/room/room.h"
#include "server/web/browser_client.h"
#include "server/web/browser_view.h"
#include "server/web/door_server.h"
#include "server/web/origin.h"
#include "server/web/page_files.h"

namespace quandril::server::web {
namespace {

TEST(WebDoorOrigin, OnlyTheDoorsOwnAddressAndNameAtItsPortAndScheme) {
    const DoorAddress door{{"127.0.0.1", "Games.Example"}, 8080, false, ""};
    struct Case {
        const char* origin;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},   {"http://games.example:8080", true},
        {"http://GAMES.EXAMPLE:8080", true}, {"http://evil.example:8080", false},
        {"http://127.0.0.1:8081", false},  {"http://127.0.0.1", false},
        {"https://127.0.0.1:8080", false}, {"http://127.0.0.1:8080.evil", false},
        {"http://games.example.evil:8080", false}, {"null", false}, {"", false},
        {"http://:8080", false},           {"http://[::1]:8080", false},
    };
    for (const Case& c : cases) EXPECT_EQ(OriginAllowed(c.origin, door), c.allowed) << c.origin;
    // A browser leaves the default port out of an origin, so a door on 443 with the secure flag
    // set has to match an origin that names no port.
    EXPECT_TRUE(OriginAllowed("https://games.example", DoorAddress{{"games.example"}, 443, true, ""}));
    // The IPv6 address is listed bare in the door but stands in brackets in the origin. The same
    // origin was refused above because that door doesn't list ::1.
    EXPECT_TRUE(OriginAllowed("http://[::1]:8080", DoorAddress{{"::1"}, 8080, false, ""}));
    // Behind a reverse proxy: its origin too, exactly.
    const DoorAddress proxied{{"127.0.0.1"}, 8081, false, OriginOf("https://Games.Example/")};
    // OriginOf lowers the case of the host and drops a lone trailing slash. The stored text then
    // has the form in which a browser sends an origin.
    EXPECT_EQ(proxied.proxied, "https://games.example");
    // This door is plain http on 8081, so the https origin can only pass through the proxied
    // entry. The next two lines change its scheme and then its port, and each change alone is
    // enough to refuse it.
    EXPECT_TRUE(OriginAllowed("https://games.example", proxied));
    EXPECT_FALSE(OriginAllowed("http://games.example", proxied));
    EXPECT_FALSE(OriginAllowed("https://games.example:444", proxied));
    // A real path or a scheme other than http and https gives "", the same value that stands for
    // no proxy in the doors above.
    EXPECT_EQ(OriginOf("https://games.example/path"), "");
    EXPECT_EQ(OriginOf("ftp://games.example"), "");
}

class PageFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the directory's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/quandril-page-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        // The page has one inline style, one script loaded by name and one empty inline script.
        // The policy checks depend on this mix.
        Write("index.html", "<!doctype html>\n<html lang=\"en\"><style>b{}</style><script src=\"host.js\"></script>"
                            "<script></script></html>\n");
        for (const char* js : {"host.js", "touch.js", "net.js"}) Write(js, std::string("// ") + js);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the body is on disk before Load
    // reads it. Opening it also empties an existing file, which lets a later call replace
    // index.html.
    void Write(const std::string& name, const std::string& body) { std::ofstream(dir_ + "/" + name) << body; }
    std::string dir_;
};

TEST_F(PageFilesTest, ThePageMarkedForTheDoorItsScriptsAndNothingElse) {
    std::string error;
    const auto files = PageFiles::Load(dir_, error);
    ASSERT_TRUE(files) << error;
    // The root, a game's code and a watch path all give the same page; the page has to be found
    // under a path that names no file.
    for (const char* path : {"/", "/K7QX2M", "/watch-K7QX2M"}) {
        const PageFile* page = files->Find(path);
        ASSERT_NE(page, nullptr) << path;
        EXPECT_EQ(page->type, "text/html; charset=utf-8");
        // The mark goes in directly after "<html", and the attributes already there must survive
        // it.
        EXPECT_NE(page->body.find("<html data-door=\"web\" lang=\"en\">"), std::string::npos);
    }
    ASSERT_NE(files->Find("/net.js"), nullptr);
    EXPECT_EQ(files->Find("/net.js")->body, "// net.js");
    EXPECT_EQ(files->Find("/net.js")->type, "text/javascript; charset=utf-8");
    // These must match nothing: the page by its file name, a file that was not loaded, a doubled
    // or trailing slash, a path without its leading slash, an escaped character and a query. Paths
    // are neither tidied nor decoded before the lookup.
    for (const char* path : {"/index.html", "/quandril.wasm", "/../etc/passwd", "/a.b", "/host.js/", "//host.js", "",
                             "host.js", "/K7Q%2F", "/watch-K7QX2M?x"})
        EXPECT_EQ(files->Find(path), nullptr) << path;
    // The inline script's hash (of nothing) and the style's; the scripts
    // the page loads by name come from 'self'.
    const std::string& policy = files->policy();
    EXPECT_NE(policy.find("script-src 'self' 'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"), std::string::npos)
        << policy;
    EXPECT_NE(policy.find("style-src 'self' 'sha256-"), std::string::npos) << policy;
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
}

TEST_F(PageFilesTest, AMissingFileIsNamed) {
    std::filesystem::remove(dir_ + "/touch.js");
    std::string error;
    EXPECT_FALSE(PageFiles::Load(dir_, error));
    EXPECT_EQ(error, dir_ + "/touch.js: cannot be read");
    // touch.js is still gone here, so the error expected below also shows that the page's own
    // fault is reported ahead of the missing script. The new text replaces the old error and is
    // not added to it.
    Write("index.html", "no page");
    EXPECT_FALSE(PageFiles::Load(dir_, error));
    EXPECT_EQ(error, dir_ + "/index.html: no <html> element");
}

// Takes messages in the order they would be sent until take() has none left, which leaves the view
// empty. What a later Drain returns was therefore queued after this one.
std::vector<std::string> Drain(BrowserView& view) {
    std::vector<std::string> out;
    while (auto m = view.take()) out.push_back(*m);
    return out;
}

TEST(WebDoorView, HelloFirstThenOnlyWhatChangedAndNothingAfterTheFarewell) {
    int woken = 0;
    BrowserView view([&] { ++woken; });
    Frame frame;
    view.show(frame, "WAITING FOR ANN", nullptr);
    view.show(frame, "WAITING FOR ANN", nullptr);  // nothing new
    frame.at(1, 1).ch = 'A';
    view.show(frame, "WAITING FOR ANN", nullptr);
    const auto out = Drain(view);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0][0], static_cast<char>(ServerKind::Hello));
    EXPECT_EQ(out[1][0], static_cast<char>(ServerKind::Cells));
    EXPECT_EQ(out[2], EncodeStatus("WAITING FOR ANN"));
    // Only the altered cell travels: 10 bytes in all, with no second status, since that text did
    // not change.
    EXPECT_EQ(out[3].size(), 5u + 3u + 2u);  // one run of one cell
    // Three shows give two wakes: the first queues cells and status, the second nothing, the third
    // the one cell.
    EXPECT_EQ(woken, 2);  // once a show that queued anything
    view.bell();
    view.farewell("quandril: bye");
    view.show(frame, "", nullptr);
    view.bell();
    // closed() holds as soon as the farewell is queued, but done() waits until it has been taken.
    // Whoever ends the connection on closed() alone would lose the last line.
    EXPECT_TRUE(view.closed());
    EXPECT_FALSE(view.done());
    // The bell rung before the farewell keeps its place ahead of it; the changed status and the
    // second bell after it leave no trace.
    EXPECT_EQ(Drain(view), (std::vector<std::string>{EncodeBell(), EncodeFarewell("quandril: bye")}));
    EXPECT_TRUE(view.done());
}

TEST(WebDoorView, ABrowserThatStopsReadingCostsItsBoundThenGetsTheScreenWhole) {
    BrowserView view(nullptr);
    CompanionPanel panel;
    Frame frame;
    for (int i = 0; i < 2000; ++i) {
        // Every cell changes at each step, so no show can be reduced to a small difference. The
        // value wraps at 256, and the last step, 1999, leaves 207 in each cell.
        for (Cell& c : frame.cells) c.ch = static_cast<std::uint8_t>(i);
        view.show(frame, i % 2 ? "S1" : "S0", &panel);
        // The bound may be passed by one message at most, hence the second term.
        ASSERT_LE(view.waitingBytes(), kMostWaiting + kMaxServerMessage);
    }
    const auto out = Drain(view);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0][0], static_cast<char>(ServerKind::Hello));  // never taken, so kept
    Frame page;
    bool whole = false;
    // ApplyCells stands before the || so that it runs for every cells message. The other way
    // round, the first success would skip the rest and page would stay at an old screen.
    for (const std::string& m : out)
        if (m[0] == static_cast<char>(ServerKind::Cells)) whole = ApplyCells(m, page) || whole;
    ASSERT_TRUE(whole);
    EXPECT_EQ(page, frame);  // what the page ends with is the last screen
    // The panel, sent once, was kept through the overflow.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& m) { return m[0] == static_cast<char>(ServerKind::Panel); }), 1);
    EXPECT_EQ(out.back(), EncodeStatus("S1"));
}

TEST(WebDoorView, ThePageIsCalledAtItsTurnAndNeverByTheErrorsBell) {
    BrowserView view(nullptr);
    // Clears what a new view already holds, so the lists compared below contain only what the
    // calls after it queue.
    Drain(view);
    // With false nothing is queued, not even the title. With true the page gets a message of its
    // own, distinct from the bell's.
    view.turn("QUANDRIL: ANN'S TURN", false);
    EXPECT_EQ(Drain(view), std::vector<std::string>{});
    view.bell();
    view.turn("QUANDRIL: YOUR TURN", true);
    EXPECT_EQ(Drain(view), (std::vector<std::string>{EncodeBell(), EncodeTurn()}));
}

TEST(WebDoorView, ARematchTellsThePageTheNewGamesPathAWatcherItsWatchPath) {
    BrowserView view(nullptr);
    Drain(view);
    view.moved("N3WQ8Z", false);
    view.moved("W4TCH3", true);
    const auto out = Drain(view);
    ASSERT_EQ(out.size(), 2u);
    std::string trader, watcher;
    ASSERT_TRUE(ReadMoved(out[0], trader));
    ASSERT_TRUE(ReadMoved(out[1], watcher));
    EXPECT_EQ(trader, "N3WQ8Z");
    // The flag given to moved() adds the "watch-" prefix; the code itself is passed bare.
    EXPECT_EQ(watcher, "watch-W4TCH3");
}

TEST(WebDoorView, FarBehindThePageIsSentTheLatestScreenAndWhereItPlays) {
    BrowserView view(nullptr);
    std::array<std::uint8_t, kTokenBytes> token{};
    token[0] = 7;
    view.seat(token, "K7QX2M");
    view.moved("N3WQ8Z", false);
    // Whole new screens until what waits is given up for one...
    Frame frame;
    std::size_t before = 0;
    int i = 0;
    // Each pass adds a whole screen, so the waiting bytes grow until the backlog is dropped. The
    // first pass that doesn't raise the count is the one where that happened, and the loop stops
    // right there.
    do {
        before = view.waitingBytes();
        for (Cell& c : frame.cells) c.ch = static_cast<std::uint8_t>(++i);
        view.show(frame, "S", nullptr);
    } while (view.waitingBytes() > before);
    // ...then a change of one cell, to the screen the page is to have.
    frame.at(1, 1).ch = 'Z';
    // The difference must be taken against the screen still waiting to be sent. Taken against one
    // that was dropped, it would leave the page with wrong cells.
    view.show(frame, "S", nullptr);
    Frame page;
    std::string path;
    int seats = 0;
    for (const std::string& m : Drain(view)) {
        if (m[0] == static_cast<char>(ServerKind::Cells)) {
            EXPECT_TRUE(ApplyCells(m, page));
        }
        if (m == EncodeSeat(token, "K7QX2M")) ++seats;
        ReadMoved(m, path);
    }
    EXPECT_EQ(page, frame);
    // The seat and the path were queued before the overflow and must outlast it, the seat without
    // being sent twice.
    EXPECT_EQ(seats, 1);
    EXPECT_EQ(path, "N3WQ8Z");
}

TEST(WebDoorSeat, ATokenGivesAKeyOfItsOwnThatDoesNotShowIt) {
    std::array<std::uint8_t, kTokenBytes> a{}, b{};
    std::string why;
    ASSERT_TRUE(NewToken(a, why)) << why;
    ASSERT_TRUE(NewToken(b, why)) << why;
    EXPECT_NE(a, b);
    EXPECT_EQ(SeatKeyOfToken(a), SeatKeyOfToken(a));
    EXPECT_NE(SeatKeyOfToken(a), SeatKeyOfToken(b));
    // rfind with position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(SeatKeyOfToken(a).rfind("BROWSER-SHA256:", 0), 0u);
    std::string hex;
    // Spells the token as lowercase hex, high half first: a byte of 0x3f adds "3f".
    for (const auto byte : a) hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
    EXPECT_EQ(SeatKeyOfToken(a).find(hex), std::string::npos);
}

// A client of the SSH door, as far as a room sees it: its farewell.
class TerminalLike final : public View {
public:
    void show(const Frame&, const std::string&, const CompanionPanel*) override {}
    void resize(int, int) override {}
    void bell() override {}
    void turn(const std::string&, bool) override {}
    // The assignment copies the text, so it can be read after the caller's line is gone.
    void farewell(std::string_view line) override { farewell_ = line; }
    std::string farewell_;
};

struct QuietLink final : ClientLink {
    void outputReady() override {}
    void hangUp(const std::string&) override {}
};

// The text of the farewell the page was sent, "" for none.
std::string FarewellOf(BrowserView& view) {
    // Draining uses up the view's whole queue, so a second call for the same view gives "". The
    // first byte is the message's kind and is cut off.
    for (const std::string& m : Drain(view))
        if (m[0] == static_cast<char>(ServerKind::Farewell)) return m.substr(1);
    return "";
}

TEST(WebDoorLines, EachFarewellGivesTheLineOfTheDoorItsClientCameIn) {
    const std::string door = "http://games.example:8080/";
    RoomSettings s;
    s.code = "K7QX2M";
    s.watchCode = "W4TCH3";
    // The server's lines: the SSH door's, the browsers' below them.
    s.lines = WithBrowserLines([](const std::string& code) {
        return JoinLines{"ssh -p 2222 " + code + "@games.example", "ssh -p 2222 watch-" + code + "@games.example",
                         "ssh -p 2222 replay-" + code + "@games.example"};
    }, door);
    Room room(s);
    QuietLink link;
    std::array<std::uint8_t, kTokenBytes> token{};
    token[3] = 9;
    const auto opener = std::make_shared<TerminalLike>();
    const auto trader = std::make_shared<BrowserView>(nullptr, door);
    const auto watcher = std::make_shared<BrowserView>(nullptr, door);
    const auto sshWatcher = std::make_shared<TerminalLike>();
    const auto o = std::make_shared<Member>(opener, link, "SHA256:opener");
    const auto t = std::make_shared<Member>(trader, link, SeatKeyOfToken(token));
    const auto w = std::make_shared<Member>(watcher, link, "");
    const auto sw = std::make_shared<Member>(sshWatcher, link, "");
    // The first two enter as players and the last two, with true, as watchers; an empty answer
    // means the room let them in.
    ASSERT_EQ(room.Enter(o, false), "");
    ASSERT_EQ(room.Enter(t, false), "");
    ASSERT_EQ(room.Enter(w, true), "");
    ASSERT_EQ(room.Enter(sw, true), "");
    // Byte 3 makes each of the three leave, and the farewell is given during that call. The opener
    // stays in the lobby.
    room.Typed(*t, {3});
    room.Typed(*w, {3});
    room.Typed(*sw, {3});
    EXPECT_EQ(FarewellOf(*trader), "quandril: you left the lobby; this line takes you back to it: " + door + "K7QX2M");
    EXPECT_EQ(FarewellOf(*watcher),
              "quandril: you stopped watching; this line takes you back to the lobby: " + door + "watch-W4TCH3");
    EXPECT_EQ(sshWatcher->farewell_,
              "quandril: you stopped watching; this line takes you back to the lobby: ssh -p 2222 watch-W4TCH3@games.example");
    // Closes the room while the link and the members still exist; locals are destroyed in reverse
    // order, so the link would go before the room.
    room.Close("", "");
}

}  // namespace
}  // namespace quandril::server::web
