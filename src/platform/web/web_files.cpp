/*
 * Serves named files from the browser's storage, with read-only fallback copies under /shipped.
 * readShipped tries read first and opens the shipped copy only when storage has none;
 * writeReplacing touches storage alone, so a file written there hides the shipped one of the same
 * name from then on.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace quandril {

std::string ShippedPath(const std::string& name) { return "/shipped/" + name; }

std::optional<std::string> WebFiles::read(const std::string& name) {
    int length = 0;
    std::uint8_t* bytes = quandril_host_storage_read(name.c_str(), &length);
    if (bytes == nullptr) return std::nullopt;
    // Built from the length, not up to a terminator, so zero bytes in the data survive.
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    std::free(bytes);
    return text;
}

std::optional<std::string> WebFiles::readShipped(const std::string& name, std::string& where) {
    if (auto stored = read(name)) {
        where = name + " (in the browser's storage)";
        return stored;
    }
    where = name + " (shipped with the game)";
    // Through stdio: iostreams would bring the whole of the library's
    // locale machinery into the page's download.
    std::FILE* in = std::fopen(ShippedPath(name).c_str(), "rb");
    if (in == nullptr) return std::nullopt;
    std::string text;
    char buf[8192];
    // fread returns 0 both at the end and on an error, so ferror has to tell them apart before the
    // stream is closed; a partly read file is reported as nullopt.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return std::nullopt;
    return text;
}

void WebFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    // One storage item is replaced as a whole or not at all.
    const int stored = quandril_host_storage_write(
        name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (!stored) throw FileFailure(name + ": the browser's storage refused it");
}

}  // namespace quandril
