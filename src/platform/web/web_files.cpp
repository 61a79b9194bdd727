#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace quandril {

std::string ShippedPath(const std::string& name) { return "/shipped/" + name; }

std::optional<std::string> WebFiles::read(const std::string& name) {
    int length = 0;
    std::uint8_t* bytes = quandril_host_storage_read(name.c_str(), &length);
    if (bytes == nullptr) return std::nullopt;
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
    std::ifstream in(ShippedPath(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

void WebFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    // One storage item is replaced as a whole or not at all.
    const int stored = quandril_host_storage_write(
        name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (!stored) throw FileFailure(name + ": the browser's storage refused it");
}

}  // namespace quandril
