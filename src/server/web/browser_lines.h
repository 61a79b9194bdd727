#pragma once
// The address a browser opens for a game, as the lobby shows it and a
// browser's farewell gives it back: the door's address (ending in '/')
// and the user name a line of the SSH door would have.
#include <string>

namespace quandril::server::web {

// ADDRESS + CODE (or CODE-SEAT) joins, ADDRESS + "watch-" + CODE watches.
std::string BrowserLine(const std::string& address, const std::string& user, bool watching);

}  // namespace quandril::server::web
