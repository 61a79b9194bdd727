/*
 * Reads the page and its scripts into memory once, then answers requests from there. Load marks
 * the page, works out the policy from the marked text and adds the scripts; one unreadable file
 * makes the whole load fail. Find hands out pointers into the PageFiles object, so they hold only
 * as long as it lives and stays in place.
 */
#include "server/web/page_files.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace quandril::server::web {

namespace {

constexpr std::string_view kDoorMark = " data-door=\"web\"";
constexpr std::size_t kMostPath = 64;

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file is a good read with an empty body; only a failed open or a read error gives
    // nullopt.
    if (in.bad()) return std::nullopt;
    return body;
}

std::string Sha256Base64(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    // Base64 makes four characters of every three bytes begun, and EVP_EncodeBlock adds a zero
    // byte: 32 bytes of digest need 4 * 11 + 1 = 45. The count it returns leaves the zero out.
    std::vector<unsigned char> out(4 * ((length + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(out.data(), digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
}

// The hashes of the page's inline elements of this tag (those without src).
std::string InlineHashes(const std::string& page, std::string_view tag) {
    // Built with append: GCC 12 sees a false overlap in "<" + a string (-Wrestrict).
    const std::string open = std::string("<").append(tag);
    const std::string close = std::string("</").append(tag).append(">");
    std::string hashes;
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const std::size_t end = page.find('>', at);
        if (end == std::string::npos) break;
        const char after = page[at + open.size()];
        // The tag's text may only begin a longer name, so a '>' or a space must follow it.
        if (after != '>' && after != ' ') continue;
        const std::string_view attributes(page.data() + at, end - at);
        if (attributes.find(" src=") != std::string_view::npos) continue;
        const std::size_t stop = page.find(close, end);
        if (stop == std::string::npos) break;
        // A browser hashes exactly what stands between the tags, so spaces and line ends count
        // too.
        hashes += " 'sha256-" + Sha256Base64(std::string_view(page).substr(end + 1, stop - end - 1)) + "'";
    }
    return hashes;
}

}  // namespace

bool IsGamePath(std::string_view path) {
    if (path.empty() || path[0] != '/' || path.size() > 1 + kMostPath) return false;
    for (const char c : path.substr(1)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!plain) return false;
    }
    return true;
}

// Each hash brings its own leading space, so a page without inline elements leaves just 'self' in
// the list.
std::string ContentSecurityPolicy(const std::string& page) {
    // The socket is the page's own address ('self' covers ws: and wss:
    // there); no frame may hold the page.
    return "default-src 'none'; script-src 'self'" + InlineHashes(page, "script") + "; style-src 'self'" +
           InlineHashes(page, "style") +
           "; img-src data:; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

std::optional<PageFiles> PageFiles::Load(const std::string& dir, std::string& error) {
    PageFiles files;
    const std::string pagePath = dir + "/index.html";
    auto page = ReadFile(pagePath);
    if (!page) {
        error = pagePath + ": cannot be read";
        return std::nullopt;
    }
    const std::size_t html = page->find("<html");
    if (html == std::string::npos) {
        error = pagePath + ": no <html> element";
        return std::nullopt;
    }
    // The mark goes in right behind "<html" and begins with a space, so attributes already there
    // stay valid behind it.
    page->insert(html + 5, kDoorMark);
    // Must come before the next statement, which moves the page's text away.
    files.policy_ = ContentSecurityPolicy(*page);
    files.page_ = {"text/html; charset=utf-8", std::move(*page)};
    for (const std::string_view name : kPageScripts) {
        const std::string path = dir + "/" + std::string(name);
        auto body = ReadFile(path);
        if (!body) {
            error = path + ": cannot be read";
            return std::nullopt;
        }
        files.scripts_.emplace(std::string(name), PageFile{"text/javascript; charset=utf-8", std::move(*body)});
    }
    return files;
}

const PageFile* PageFiles::Find(std::string_view path) const {
    // Scripts are looked up first; their names hold a '.', which IsGamePath refuses, so no game's
    // path can be taken for one.
    if (path.size() > 1 && path[0] == '/') {
        const auto it = scripts_.find(path.substr(1));
        if (it != scripts_.end()) return &it->second;
    }
    return path == "/" || IsGamePath(path) ? &page_ : nullptr;
}

}  // namespace quandril::server::web
