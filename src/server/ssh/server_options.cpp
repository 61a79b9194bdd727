#include "server/ssh/server_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/portable/game_speed.h"

namespace quandril::server {

namespace {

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
    if (v) out = *v;
    return v.has_value();
}

bool Listen(const std::string& text, ServerOptions& o) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int port = 0;
    if (!Whole(text.substr(colon + 1), 0, 65535, port)) return false;  // 0: any free port
    o.address = text.substr(0, colon);
    o.port = port;
    return true;
}

}  // namespace

ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--allow-root") o.allowRoot = true;
        else if (a == "--scores") o.scores = true;
        else if (a == "--games") o.games = true;
        else if (a == "--listen") ok = value(v) && Listen(v, o);
        else if (a == "--host") ok = value(v) && !v.empty() && v.size() <= 64 && (o.host = v, true);
        else if (a == "--seed") {
            std::uint64_t seed = 0;
            ok = value(v) && Whole<std::uint64_t>(v, 0, UINT64_MAX, seed);
            if (ok) o.seed = seed;
        } else if (a == "--speed") ok = value(v) && Speed(v, o.speed);
        else if (a == "--max-connections") ok = value(v) && Whole(v, 1, 4096, o.maxConnections);
        else if (a == "--max-games") ok = value(v) && Whole(v, 1, 1024, o.maxGames);
        else if (a == "--per-address") ok = value(v) && Whole(v, 1, 100000, o.perAddressPerMinute);
        else if (a == "--login-seconds") ok = value(v) && Whole(v, 1, 600, o.loginSeconds);
        else if (a == "--idle-minutes") ok = value(v) && Whole(v, 1, 10080, o.idleMinutes);
        else if (a == "--keep-days") ok = value(v) && Whole(v, 1, 36500, o.keepDays);
        else return {std::nullopt, "unknown option: " + a};
        if (!ok) return {std::nullopt, "option " + a + " needs a fitting value"};
    }
    if (o.host.empty()) o.host = o.address == "0.0.0.0" || o.address == "::" ? "HOST" : o.address;
    return {o, ""};
}

std::string ServerUsage() {
    return "usage: quandril-server [OPTIONS]\n"
           "Serves games of Quandril over SSH: friends join with nothing but ssh.\n"
           "  --listen ADDR:PORT    where to listen (127.0.0.1:2222)\n"
           "  --host NAME           the server's name in the lines friends type\n"
           "  --max-connections N   connections at once (64)\n"
           "  --max-games N         games at once (32)\n"
           "  --per-address N       new connections from one address a minute (30)\n"
           "  --login-seconds N     time from connecting to the game's screen (30)\n"
           "  --idle-minutes N      a game nobody types in is saved and closed (30)\n"
           "  --keep-days N         an unfinished game untouched N days leaves the store (30)\n"
           "  --seed S              the i-th game opened plays seed S+i\n"
           "  --speed X             the games' clocks run X times faster; 0: no waits\n"
           "  --allow-root          run even as root\n"
           "  --scores              print the server's hall of fame and exit\n"
           "  --games               list the games in the server's store and exit\n"
           "  --help, --version\n";
}

}  // namespace quandril::server
