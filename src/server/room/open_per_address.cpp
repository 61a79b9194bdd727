/*
 * Counts open connections by address key and hands out places that uncount themselves when
 * released.
 */
#include "server/room/open_per_address.h"

#include "server/room/guess_limit.h"

namespace quandril::server {

OpenPerAddress::OpenPerAddress(int most) : most_(most), counts_(std::make_shared<Counts>()) {}

std::shared_ptr<void> OpenPerAddress::Take(std::string_view address) {
    std::string key = AddressKey(address);
    {
        MutexLock lock(counts_->m);
        // A new address starts at 0; with a limit of 8 the ninth gets null.
        int& open = counts_->open[key];
        if (open >= most_) return nullptr;
        ++open;
    }
    // The place is the key itself; its deleter gives it back.
    auto counts = counts_;
    // The deleter holds the counts itself, so a place may outlast this object.
    return std::shared_ptr<void>(new std::string(std::move(key)), [counts](void* p) {
        std::unique_ptr<std::string> held(static_cast<std::string*>(p));
        MutexLock lock(counts->m);
        auto it = counts->open.find(*held);
        // Dropping spent entries keeps the map from growing with every address seen.
        if (it != counts->open.end() && --it->second <= 0) counts->open.erase(it);
    });
}

std::string OpenPerAddress::Refusal() const {
    return "Too many connections from your address (" + std::to_string(most_) + " at once): close one and try again.";
}

}  // namespace quandril::server
