#pragma once
// A generated character with one clip as a binary glTF file: the skeleton
// under an "Armature" node, one skinned mesh with a primitive per material,
// the skin and garment albedos embedded (skin and top as PNG, bottom as
// JPEG, the garments greyscale with a texture-transform scale) and the
// clip as the file's one animation.

#include <cstdint>
#include <vector>

#include "asset_gen/character_clips.h"
#include "asset_gen/character_rig.h"
#include "common/result.h"

namespace ilvo::assets {

// Edge of the embedded garment albedos, in texels.
constexpr int GARMENT_TEXTURE_SIZE = 128;

Result<std::vector<std::uint8_t>> encode_character(const CharacterRig& rig, const ClipKeys& clip);

}  // namespace ilvo::assets
