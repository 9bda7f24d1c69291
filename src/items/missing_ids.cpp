/*
 * Gathers missing ids with the places that use them. `add` keeps up to `PLACES_NAMED` places per
 * id and counts the rest, and `text` writes the map in key order as one comma-separated line.
 */
#include "items/missing_ids.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace ilvo {

void MissingIds::add(std::string_view id, std::string_view place) {
    ++uses_;
    auto found = ids_.find(id);
    if (found == ids_.end()) found = ids_.emplace(std::string(id), Places{}).first;
    Places& places = found->second;
    // Only a repeat of the place just before is dropped, so places A, B, A name A twice.
    if (!places.last.empty() && places.last == place) return;
    places.last = place;
    if (places.named.size() < PLACES_NAMED) {
        places.named.emplace_back(place);
    } else {
        ++places.more;
    }
}

std::string MissingIds::text() const {
    std::string text;
    for (const auto& [id, places] : ids_) {
        if (!text.empty()) text += ", ";
        text += fmt::format("{} ({}", id, fmt::join(places.named, ", "));
        if (places.more > 0) text += fmt::format(" and {} more", places.more);
        text += ')';
    }
    return text;
}

}  // namespace ilvo
