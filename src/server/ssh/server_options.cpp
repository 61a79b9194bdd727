/*
 * Turns the server's command-line words into a ServerOptions, and turns options in force back into
 * one line of the same notation. The parser walks the words once, passes each option's value
 * through a small checker from the unnamed namespace, and stops at the first one refused, giving
 * an error text and no options. Fields start at the header's defaults, so an option not given
 * keeps its default and a repeated one takes its last value. What depends on two options together
 * is settled after the walk, since they may come in either order.
 */
#include "server/ssh/server_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/portable/game_speed.h"

namespace quandril::server {

namespace {

// The descriptor limit bounds both far below these (see descriptor_budget.h).
constexpr int kMostConnections = 1000000;
constexpr int kMostGames = 100000;

// from_chars accepts no leading space or plus sign, and reports an error for empty text or a
// number too big for T. The end check refuses leftovers, so "12x" fails though 12 was read. On
// failure out keeps its old value.
template <typename T>
bool Whole(const std::string& text, T low, T high, T& out) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

bool Speed(const std::string& text, double& out) {
    const std::optional<double> v = ParseGameSpeed(text, 10000);
    // Zero gets no refusal here, unlike in Minutes: the usage text gives it the meaning of no
    // waits.
    if (v) out = *v;
    return v.has_value();
}

// Minutes as a plain decimal number, more than 0 and at most a week: a
// fraction lets a host (or a test) set seconds.
bool Minutes(const std::string& text, double& out) {
    const std::optional<double> v = ParseGameSpeed(text, 10080);
    if (!v || *v <= 0) return false;
    out = *v;
    return true;
}

bool Listen(const std::string& text, ServerOptions& o) {
    // The last colon splits, so an address may hold colons of its own: "::1:2222" gives "::1" and
    // 2222. Text with no colon, or with nothing before it, is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int port = 0;
    if (!Whole(text.substr(colon + 1), 0, 65535, port)) return false;  // 0: any free port
    // Written only once the port has passed, so refused text leaves both fields as they were.
    o.address = text.substr(0, colon);
    o.port = port;
    return true;
}

// http(s)://HOST[:PORT][/]: the origin of pages a reverse proxy serves.
bool WebUrl(const std::string& text) {
    const auto scheme = text.find("://");
    if (scheme == std::string::npos || text.size() > 200) return false;
    const std::string name = text.substr(0, scheme);
    std::string rest = text.substr(scheme + 3);
    // One closing slash is dropped from this copy only; the caller stores the text as it was
    // typed.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if ((name != "http" && name != "https") || rest.empty()) return false;
    for (const char c : rest) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == ':' || c == '[' || c == ']';
        if (!plain) return false;
    }
    return true;
}

// --web ADDR:PORT, or off.
bool Web(const std::string& text, ServerOptions& o) {
    // Set before the value is looked at, so "off" counts as asked too.
    o.webAsked = true;
    if (text == "off") {
        o.web = false;
        return true;
    }
    // Listen writes the SSH address and port, so it gets a scratch object here; passing o itself
    // would overwrite what --listen set.
    ServerOptions at;
    if (!Listen(text, at)) return false;
    o.web = true;
    o.webAddress = at.address;
    o.webPort = at.port;
    return true;
}

}  // namespace

int DefaultLoops() {
    // Each loop holds two descriptors of the kept ones (descriptor_budget.h).
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, and the lower bound makes that
    // 1. With 32 cores the result is 16.
    return std::clamp(static_cast<int>(cores), 1, kMostLoops);
}

// On success error is empty; on failure options is empty. --help and --version only set flags and
// the walk goes on, so an unknown option after them still gives an error.
ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Bound to the option's own word, so the error below still names it after value has moved
        // i.
        const std::string& a = args[i];
        // Moves i onto the value, and the loop's own step then passes it. When the option is the
        // last word it fails without moving.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        std::string range;  // for the error: the whole numbers the option takes
        auto whole = [&](int low, int high, int& out) {
            // Set before the value is read, so a missing value gets the same hint as a bad one:
            // "--loops 0" and a bare "--loops" both end in "needs a whole number from 1 to 16".
            range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            return value(v) && Whole(v, low, high, out);
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--allow-root") o.allowRoot = true;
        else if (a == "--scores") o.scores = true;
        else if (a == "--games") o.games = true;
        else if (a == "--listen") ok = value(v) && Listen(v, o);
        else if (a == "--web") ok = value(v) && Web(v, o);
        else if (a == "--web-cert") ok = value(v) && !v.empty() && (o.webCert = v, true);
        else if (a == "--web-key") ok = value(v) && !v.empty() && (o.webKey = v, true);
        else if (a == "--web-url") ok = value(v) && WebUrl(v) && (o.webUrl = v, true);
        else if (a == "--host") ok = value(v) && !v.empty() && v.size() <= 64 && (o.host = v, true);
        else if (a == "--seed") {
            // Goes through a plain integer because o.seed is optional: it stays empty unless a
            // seed was given, and 0 is a seed like the others.
            std::uint64_t seed = 0;
            ok = value(v) && Whole<std::uint64_t>(v, 0, UINT64_MAX, seed);
            if (ok) o.seed = seed;
        } else if (a == "--speed") ok = value(v) && Speed(v, o.speed);
        else if (a == "--max-connections") ok = whole(1, kMostConnections, o.maxConnections);
        else if (a == "--max-games") ok = whole(1, kMostGames, o.maxGames);
        else if (a == "--per-address") ok = whole(1, 100000, o.perAddressPerMinute);
        else if (a == "--login-seconds") ok = whole(1, 600, o.loginSeconds);
        else if (a == "--idle-minutes") ok = whole(1, 10080, o.idleMinutes);
        else if (a == "--lobby-minutes" || a == "--empty-minutes") {
            range = "a number of minutes from 0.001 to 10080";
            ok = value(v) && Minutes(v, a == "--lobby-minutes" ? o.lobbyMinutes : o.emptyMinutes);
        } else if (a == "--per-address-open") ok = whole(1, 100000, o.perAddressOpen);
        else if (a == "--loops") ok = whole(1, kMostLoops, o.loops);
        else if (a == "--keep-days") ok = whole(1, 36500, o.keepDays);
        else if (a == "--stand-in-minutes") ok = whole(0, 1440, o.standInMinutes);
        else return {std::nullopt, "unknown option: " + a};
        if (!ok) return {std::nullopt, "option " + a + " needs " + (range.empty() ? "a fitting value" : range)};
    }
    if (o.webCert.empty() != o.webKey.empty()) return {std::nullopt, "--web-cert and --web-key go together"};
    // Waits for the end of the walk because --listen may follow --host. The two wildcard addresses
    // name no machine a friend could type, so they give the placeholder HOST.
    if (o.host.empty()) o.host = o.address == "0.0.0.0" || o.address == "::" ? "HOST" : o.address;
    return {o, ""};
}

// The defaults in brackets are typed by hand, so a change to ServerOptions or kMostLoops has to be
// repeated here.
std::string ServerUsage() {
    return "usage: quandril-server [OPTIONS]\n"
           "Serves games of Quandril over SSH: friends join with nothing but ssh.\n"
           "  --listen ADDR:PORT    where to listen (127.0.0.1:2222)\n"
           "  --host NAME           the server's name in the lines friends type\n"
           "  --web ADDR:PORT|off   where browsers join (127.0.0.1:8080), or no browsers' door\n"
           "  --web-cert FILE       with --web-key FILE: the browsers' door speaks https and wss\n"
           "  --web-url URL         what friends open where a reverse proxy is in front of the door\n"
           "  --max-connections N   connections at once (64)\n"
           "  --max-games N         games at once (32)\n"
           "  --per-address N       new connections from one address a minute (30)\n"
           "  --login-seconds N     time from connecting to the game's screen (30)\n"
           "  --idle-minutes N      a game nobody types in is saved and closed (30)\n"
           "  --lobby-minutes M     a lobby not started within M minutes is closed (10)\n"
           "  --empty-minutes M     a started game with nobody connected is saved and closed (5)\n"
           "  --per-address-open N  connections open at once from one address or IPv6 /64 (8)\n"
           "  --keep-days N         an unfinished game untouched N days leaves the store (30)\n"
           "  --stand-in-minutes N  a computer plays for a trader away this long (2)\n"
           "  --loops N             threads serving the games' connections (one a core, at most 16)\n"
           "  --seed S              the i-th game opened plays seed S+i\n"
           "  --speed X             the games' clocks run X times faster; 0: no waits\n"
           "  --allow-root          run even as root\n"
           "  --scores              print the server's hall of fame and exit\n"
           "  --games               list the games in the server's store and exit\n"
           "  --help, --version\n";
}

namespace {
std::string Number(double v) {
    // to_string always writes six decimals, so the loop stops at the point at the latest and whole
    // tens keep their zero: 10.000000 becomes "10", 0.500000 becomes "0.5".
    std::string text = std::to_string(v);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}
}  // namespace

// A loops value of 0 is shown as the number DefaultLoops gives, not as 0.
std::string OptionsLine(const ServerOptions& o) {
    std::string line = "options: --listen " + o.address + ":" + std::to_string(o.port) + " --host " + o.host;
    line += " --web " + (o.web ? o.webAddress + ":" + std::to_string(o.webPort) : std::string("off"));
    // Testing the certificate alone is enough for parsed options, since the parser refuses one
    // without the other.
    if (!o.webCert.empty()) line += " --web-cert " + o.webCert + " --web-key " + o.webKey;
    if (!o.webUrl.empty()) line += " --web-url " + o.webUrl;
    line += " --max-connections " + std::to_string(o.maxConnections) + " --max-games " + std::to_string(o.maxGames) +
            " --per-address " + std::to_string(o.perAddressPerMinute) + " --per-address-open " +
            std::to_string(o.perAddressOpen) + " --login-seconds " + std::to_string(o.loginSeconds) +
            " --idle-minutes " + std::to_string(o.idleMinutes) + " --lobby-minutes " + Number(o.lobbyMinutes) +
            " --empty-minutes " + Number(o.emptyMinutes) + " --keep-days " + std::to_string(o.keepDays) +
            " --stand-in-minutes " + std::to_string(o.standInMinutes) + " --loops " +
            std::to_string(o.loops > 0 ? o.loops : DefaultLoops());
    // Tests whether a seed is present, not its value, so seed 0 is printed as well.
    if (o.seed) line += " --seed " + std::to_string(*o.seed);
    if (o.speed != 1.0) line += " --speed " + Number(o.speed);
    if (o.allowRoot) line += " --allow-root";
    return line;
}

}  // namespace quandril::server
