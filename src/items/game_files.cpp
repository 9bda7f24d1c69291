/*
 * Finds the directory that holds the game files and turns relative names into full path text.
 * `resolve_game_files_dir` takes its inputs as arguments, so the rule can run without the real
 * environment. `game_files_dir` feeds it the ILVO_HOME variable, the running program's path and a
 * real existence test, and caches the result for the rest of the process.
 */
#include "items/game_files.h"

#include "common/environment.h"
#include "common/utf8_text.h"

#include <fmt/format.h>

#include <system_error>

namespace ilvo {
namespace {

std::optional<std::filesystem::path> running_program_path() {
    std::error_code error;
    // Reads the Linux /proc/self/exe link; on failure the program directory is skipped and
    // resolution goes on to the fallback.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
    // An error while checking counts as not existing.
    return std::filesystem::exists(path, error);
}

}  // namespace

std::filesystem::path resolve_game_files_dir(const std::optional<std::string>& ilvo_home,
                                             const std::optional<std::filesystem::path>& program_path,
                                             const std::function<bool(const std::filesystem::path&)>& exists) {
    if (ilvo_home) return std::filesystem::path(*ilvo_home);
    if (program_path && program_path->has_parent_path()) {
        const std::filesystem::path program_dir = program_path->parent_path();
        // The program directory is taken only when its data holds the item catalogue.
        if (exists(program_dir / "data" / "items.toml")) return program_dir;
    }
    return std::filesystem::path(FALLBACK_GAME_FILES_DIR);
}

const std::filesystem::path& game_files_dir() {
    // A function-local static: the first caller resolves, the others wait for it.
    static const std::filesystem::path dir =
        resolve_game_files_dir(environment_value("ILVO_HOME"), running_program_path(), path_exists);
    return dir;
}

// The native path is converted with `lossy_utf8`, so a name that is not valid UTF-8 still yields
// text.
std::string game_file_path(std::string_view relative) { return lossy_utf8((game_files_dir() / relative).native()); }

std::string assets_dir() { return game_file_path("assets"); }

std::string font_path() { return fmt::format("{}/fonts/NotoSans.ttf", assets_dir()); }

}  // namespace ilvo
