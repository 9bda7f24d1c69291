#pragma once
// The one game-files directory: catalogues and the default database under
// "data/", the art under "assets". Resolved once per process, read-only after.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

inline constexpr std::string_view FALLBACK_GAME_FILES_DIR = "/build/ilvo-world";

// The rule itself: ILVO_HOME when set (used unchanged, nothing checked); else
// the program's own directory when "data/items.toml" exists below it; else
// the fixed fallback path.
std::filesystem::path resolve_game_files_dir(const std::optional<std::string>& ilvo_home,
                                             const std::optional<std::filesystem::path>& program_path,
                                             const std::function<bool(const std::filesystem::path&)>& exists);

// Resolves on the first call, from any thread; every caller gets the same path.
const std::filesystem::path& game_files_dir();

// The game-files directory joined with `relative` ("data/items.toml"), as text.
std::string game_file_path(std::string_view relative);

std::string assets_dir();

// "{assets}/fonts/NotoSans.ttf"
std::string font_path();

}  // namespace ilvo
