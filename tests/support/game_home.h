#pragma once
// A game-files directory for a run of the built game: the shipped
// catalogues copied under "data/" and the built assets linked as "assets".

#include <filesystem>

namespace ilvo::test {

inline void make_game_home(const std::filesystem::path& home, const std::filesystem::path& source_dir,
                           const std::filesystem::path& built_assets) {
    std::filesystem::create_directories(home / "data");
    for (const char* file : {"items.toml", "pieces.toml", "recipes.toml"}) {
        std::filesystem::copy_file(source_dir / "data" / file, home / "data" / file);
    }
    std::filesystem::create_directory_symlink(built_assets, home / "assets");
}

}  // namespace ilvo::test
