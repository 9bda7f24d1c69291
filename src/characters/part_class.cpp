/*
 * Classifies a character part by keyword search on a lower-cased copy of its material name, trying
 * skin, top and bottom in that order so that the first match wins: a name holding both "shirt" and
 * "pants" is a top.
 */
#include "characters/part_class.h"

#include <algorithm>
#include <array>
#include <string>

namespace ilvo {
namespace {

bool contains_any(const std::string& name, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return name.find(word) != std::string::npos; });
}

}  // namespace

PartKind classify_part(std::string_view material_name) {
    std::string name(material_name);
    // Only ASCII A to Z is lowered; every other byte stays as it is.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (name.ends_with(".body")) return {PartClass::skin, 0};
    if (contains_any(name, {" top", "shirt", "jacket", "blouse"})) return {PartClass::top, 0};
    if (contains_any(name, {"bottom", "trousers", "pants", "jeans", "skirt"})) return {PartClass::bottom, 0};
    const bool fine =
        contains_any(name, {"eyebrow", "eyelash", "teeth", "low-poly", "eye", "ankle lining", "hair roots", "tongue"});
    return {PartClass::untinted, static_cast<std::uint8_t>(fine ? 1 : 0)};
}

}  // namespace ilvo
