/*
 * Decides by text alone whether a browser's origin belongs to the door. OriginOf cuts an address
 * down to scheme, host and port in small letters; OriginAllowed compares an origin with the
 * proxied one first, then takes it apart and holds scheme, port and host against the door's own.
 * No name is looked up, and what does not parse is refused.
 */
#include "server/web/origin.h"

#include <algorithm>
#include <cctype>

namespace quandril::server::web {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string OriginOf(std::string_view address) {
    if (address.size() > 200) return "";
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return "";
    const std::string_view name = address.substr(0, scheme);
    if (name != "http" && name != "https") return "";
    std::string_view rest = address.substr(scheme + 3);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty()) return "";
    for (const char c : rest) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!plain) return "";
    }
    std::string origin(address.substr(0, scheme + 3));
    for (const char c : rest) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

bool OriginAllowed(std::string_view origin, const DoorAddress& door) {
    if (!door.proxied.empty() && SameName(origin, door.proxied)) return true;
    const std::string_view scheme = door.tls ? "https://" : "http://";
    if (origin.substr(0, scheme.size()) != scheme) return false;
    std::string_view rest = origin.substr(scheme.size());
    std::string_view host;
    std::string_view port;
    // An IPv6 host has colons of its own, so the port is sought after the bracket: "[::1]:8080"
    // gives "::1" and "8080". The door's hosts must therefore hold such addresses without
    // brackets.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        port = rest.empty() ? "" : rest.substr(1);
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        port = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    const std::string wantPort = std::to_string(door.port);
    const bool schemePort = door.port == (door.tls ? 443 : 80);
    // Ports are compared as text, so "08080" does not match 8080.
    if (!(port == wantPort || (port.empty() && schemePort))) return false;
    if (host.empty()) return false;
    return std::any_of(door.hosts.begin(), door.hosts.end(), [&](const std::string& h) { return SameName(h, host); });
}

}  // namespace quandril::server::web
