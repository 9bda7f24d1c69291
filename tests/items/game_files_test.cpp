/*
 * Checks how the game's data directory is chosen and used. resolve_game_files_dir takes an
 * optional ILVO_HOME value, an optional program path and an injected existence probe, so each rule
 * can be driven without touching the disk. The other tests go through game_files_dir, which must
 * give every thread the same object, and through the helpers that join relative paths beneath it.
 */
#include "items/game_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace ilvo {
namespace {

namespace fs = std::filesystem;

TEST(GameFilesDir, ResolutionRule) {
    struct Case {
        const char* name;
        std::optional<std::string> ilvo_home;
        std::optional<fs::path> program;
        bool items_next_to_program;
        fs::path expected;
        std::vector<fs::path> asked;  // the paths whose existence was looked at
    };
    // Order of the rules: a set ILVO_HOME wins outright, then the program's directory if
    // data/items.toml exists there, else the fixed build path; an unknown or parentless program
    // path is never probed.
    const Case cases[] = {
        {"ILVO_HOME is used unchecked, even when it does not exist",
         "/no/such/dir",
         fs::path("/opt/game/ilvo-world"),
         true,
         "/no/such/dir",
         {}},
        {"an empty ILVO_HOME is still set", "", fs::path("/opt/game/ilvo-world"), true, "", {}},
        {"the program's directory when data/items.toml lies there",
         std::nullopt,
         fs::path("/opt/game/ilvo-world"),
         true,
         "/opt/game",
         {"/opt/game/data/items.toml"}},
        {"the fixed path when it does not",
         std::nullopt,
         fs::path("/opt/game/ilvo-world"),
         false,
         "/build/ilvo-world",
         {"/opt/game/data/items.toml"}},
        {"the fixed path when the program's path is unknown",
         std::nullopt,
         std::nullopt,
         true,
         "/build/ilvo-world",
         {}},
        {"the fixed path when the program's path has no parent",
         std::nullopt,
         fs::path("ilvo-world"),
         true,
         "/build/ilvo-world",
         {}},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> asked;
        // The probe records each path it is asked about and answers with the case's flag, so the
        // test checks both the result and which files were looked at.
        const auto exists = [&](const fs::path& path) {
            asked.push_back(path);
            return c.items_next_to_program;
        };
        EXPECT_EQ(resolve_game_files_dir(c.ilvo_home, c.program, exists), c.expected) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

TEST(GameFilesDir, ResolvedOnceForEveryThread) {
    std::vector<const fs::path*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &game_files_dir(); });
    }
    for (std::thread& thread : threads) thread.join();
    // Compares addresses, not values: one pointer from eight concurrent calls and a later call
    // shows one shared object.
    for (const fs::path* path : seen) EXPECT_EQ(path, seen.front());
    EXPECT_EQ(&game_files_dir(), seen.front());
}

TEST(GameFilesDir, PathsBelowIt) {
    const std::string dir = game_files_dir().native();
    ASSERT_FALSE(dir.empty());
    // With a trailing slash the joins below would give a doubled separator.
    ASSERT_NE(dir.back(), '/');
    EXPECT_EQ(game_file_path("data/items.toml"), dir + "/data/items.toml");
    EXPECT_EQ(assets_dir(), dir + "/assets");
    EXPECT_EQ(font_path(), dir + "/assets/fonts/NotoSans.ttf");
}

}  // namespace
}  // namespace ilvo
