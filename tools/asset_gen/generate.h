#pragma once
// The whole assets directory: material textures under "textures/", prop
// models under "models/", the animated characters under "characters/" and
// the font under "fonts/". The output depends on
// nothing but the generator itself: two runs give byte-identical files.

#include <filesystem>

#include "common/result.h"

namespace ilvo::assets {

// Edge of every material texture, in texels.
constexpr int MATERIAL_TEXTURE_SIZE = 512;

// Writes (or overwrites) every file below `out_dir`; `font` is the TrueType
// file copied to "fonts/NotoSans.ttf", last, once everything else is written.
Status generate_assets(const std::filesystem::path& out_dir, const std::filesystem::path& font);

}  // namespace ilvo::assets
