#pragma once
// The page's own files as the browsers' door serves them, read once at
// start: the page (marked as served by the door, so that it plays in its
// network mode), its scripts, their types, and a Content-Security-Policy
// that lets the page run its own scripts and nothing else. Every other
// path is no file.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quandril::server::web {

struct PageFile {
    std::string type;
    std::string body;
};

class PageFiles {
public:
    // The files of dir (the installed web files, or the build tree's);
    // nullopt with the file and the problem in error.
    static std::optional<PageFiles> Load(const std::string& dir, std::string& error);

    // The file a request's path asks for, or null. The path is the
    // address's without its query: "/" and a game's path are the page.
    const PageFile* Find(std::string_view path) const;
    // Sent with every file.
    const std::string& policy() const { return policy_; }

private:
    PageFile page_;
    std::map<std::string, PageFile, std::less<>> scripts_;
    std::string policy_;
};

// The scripts the page loads, beside it.
inline constexpr std::string_view kPageScripts[] = {"host.js", "touch.js", "net.js"};
// Whether a path names a game's address ("/", "/CODE", "/watch-CODE"):
// letters, digits and '-' only, at most 64.
bool IsGamePath(std::string_view path);

// The policy for a page whose inline scripts and styles are these.
std::string ContentSecurityPolicy(const std::string& page);

}  // namespace quandril::server::web
