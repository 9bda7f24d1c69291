#pragma once
// Which tint a character part takes, read from its material's name.

#include "characters/character_model.h"

#include <string_view>

namespace ilvo {

struct PartKind {
    PartClass part_class = PartClass::untinted;
    std::uint8_t fine_detail = 0;
};

// On the lower-cased name: ".body" at the end is skin; " top", "shirt",
// "jacket" or "blouse" a top; then "bottom", "trousers", "pants", "jeans" or
// "skirt" a bottom; anything else is untinted, fine detail when it names an
// eye, eyebrow, eyelash, teeth and the like.
PartKind classify_part(std::string_view material_name);

}  // namespace ilvo
