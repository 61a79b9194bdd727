/*
 * Joins the parts as they stand: no slash is added, nothing is escaped.
 */
#include "server/web/browser_lines.h"

namespace quandril::server::web {

std::string BrowserLine(const std::string& address, const std::string& user, bool watching) {
    return address + (watching ? "watch-" : "") + user;
}

}  // namespace quandril::server::web
