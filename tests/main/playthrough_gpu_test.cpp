// The game played as a person plays it: the real executable full screen on
// an X screen of its own (1280 x 720, no window manager), driven by key
// presses and clicks sent with xdotool. Every key and button is held until
// the game shows that it took it (the game polls input once a frame, and a
// software frame can take seconds on a busy machine), and every wait is on
// what the game prints, shows on screen or puts in its window title.
//
// The run: host with the test kit, walk forward, open and close the
// inventory, craft mortar from the work panel, place a stone floor on the
// own plot in build mode, leave build mode and quit with Escape. The world
// saved at the stop holds all of it. A picture of each panel goes to the
// "playthrough" folder of the test's working directory.

#include "../support/game_home.h"
#include "../support/game_process.h"
#include "../support/temp_dir.h"
#include "../support/x_screen.h"
#include "crafting/recipe_catalog.h"
#include "swapchain/image_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ilvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::DecodedImage;
using test::EnvChanges;
using test::GameExit;
using test::GameProcess;
using test::TempDir;
using test::XScreen;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// How long one thing may take to show. A quiet machine draws a frame here
// in tenths of a second; a saturated one has been seen to take ten seconds,
// and a wait may span a few frames. Loading and the login take longer.
constexpr std::chrono::seconds PATIENCE{180};
constexpr std::chrono::seconds LOADING{300};

// Runs `step` every quarter second until it returns true; false at the limit.
bool wait_until(std::chrono::seconds limit, const std::function<bool()>& step) {
    const auto deadline = Clock::now() + limit;
    while (!step()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(250ms);
    }
    return true;
}

// What the window title tells: the frame's size and the camera's position,
// refreshed once a second.
struct Title {
    std::string text;
    int width = 0;
    int height = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

std::optional<Title> parse_title(const std::string& text) {
    static const std::regex pattern(R"(Ilvo World - (\d+)x(\d+) .* - pos (-?\d+\.\d) (-?\d+\.\d) (-?\d+\.\d).*)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    return Title{
        text, std::stoi(match[1]), std::stoi(match[2]), std::stof(match[3]), std::stof(match[4]), std::stof(match[5])};
}

float ground_distance(float x0, float z0, float x1, float z1) { return std::hypot(x1 - x0, z1 - z0); }

int brightness(const DecodedImage& image, int x, int y) {
    const std::uint8_t* p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return p[0] + p[1] + p[2];
}

// Pixels of a rectangle for which `test` holds.
int count_pixels(const DecodedImage& image, int x0, int y0, int x1, int y1,
                 const std::function<bool(const std::uint8_t*)>& test) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (test(image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))) ++count;
        }
    }
    return count;
}

bool greenish(const std::uint8_t* p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }
bool reddish(const std::uint8_t* p) { return p[0] > p[1] + 80 && p[0] > p[2] + 80; }

// A column of points down a panel's left margin: darker than the same
// points in `before` (the screen without the panel) at most of them.
bool panel_over(const DecodedImage& now, const DecodedImage& before, int x) {
    int darker = 0;
    int points = 0;
    for (int y = HEIGHT / 2 - 100; y <= HEIGHT / 2 + 100; y += 10, ++points) {
        if (4 * brightness(now, x, y) < 3 * brightness(before, x, y)) ++darker;
    }
    return 5 * darker >= 4 * points;
}

// The same column as in `before`, within a little.
bool panel_gone(const DecodedImage& now, const DecodedImage& before, int x) {
    int same = 0;
    int points = 0;
    for (int y = HEIGHT / 2 - 100; y <= HEIGHT / 2 + 100; y += 10, ++points) {
        if (std::abs(brightness(now, x, y) - brightness(before, x, y)) <= 24) ++same;
    }
    return 5 * same >= 4 * points;
}

struct SavedAccount {
    double x = 0.0;
    double z = 0.0;
    std::map<std::string, std::int64_t> items;  // quantity by item id
};

struct SavedWorld {
    std::optional<SavedAccount> tester;
    std::vector<std::string> pieces;  // the kind of every stored piece
};

// The inventory text, one "slot id qty quality [uses]" line per stack.
std::map<std::string, std::int64_t> item_totals(const std::string& inventory) {
    std::map<std::string, std::int64_t> totals;
    std::istringstream lines(inventory);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string slot;
        std::string id;
        std::int64_t qty = 0;
        if (fields >> slot >> id >> qty) totals[id] += qty;
    }
    return totals;
}

SavedWorld read_world(const std::filesystem::path& db) {
    SavedWorld world;
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        sqlite3_close(connection);
        return world;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, "SELECT pos_x, pos_z, inventory FROM accounts WHERE name = 'tester'", -1, &statement,
                       nullptr);
    if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        world.tester = SavedAccount{sqlite3_column_double(statement, 0), sqlite3_column_double(statement, 1),
                                    item_totals(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)))};
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(connection, "SELECT kind FROM plot_pieces", -1, &statement, nullptr);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        world.pieces.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return world;
}

// Where the mortar's row lies in the work panel: its place among the hand
// recipes (those without a station) of the shipped catalogue, and their count.
struct HandRow {
    int index = -1;
    int count = 0;
};

HandRow hand_row(const std::string& recipe_id) {
    HandRow row;
    const std::vector<std::uint8_t> bytes =
        test::read_file_bytes((std::filesystem::path(ILVO_SOURCE_DIR) / "data" / "recipes.toml").string());
    const Result<RecipeFile> file = parse_recipe_file(std::string(bytes.begin(), bytes.end()));
    if (!file) {
        ADD_FAILURE() << file.error();
        return row;
    }
    for (const RawRecipe& recipe : file->entries) {
        if (recipe.station) continue;
        if (recipe.id == recipe_id) row.index = row.count;
        ++row.count;
    }
    return row;
}

// The hosted game on its own screen, with the waits a player's eyes do.
class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        test::make_game_home(home_.path(), ILVO_SOURCE_DIR, ILVO_BUILT_ASSETS);
        std::filesystem::remove_all(shots_);
        std::filesystem::create_directories(shots_);
        ASSERT_TRUE(screen_.ready());
    }

    void TearDown() override {
        // The game's console output next to the pictures, for whoever reads them.
        for (const char* file : {"game.out", "game.err", "guest.out", "guest.err", "xvfb.log"}) {
            std::error_code ignored;
            std::filesystem::copy_file(runs_.path() / file, shots_ / file,
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }

    GameProcess start_game(const std::vector<std::string>& args, const std::string& tag = "game") const {
        return start_game(args, tag, home_.path());
    }
    // On the game files of `home`, whose database it keeps to itself.
    GameProcess start_game(const std::vector<std::string>& args, const std::string& tag,
                           const std::filesystem::path& home) const {
        EnvChanges env = screen_.env();
        env["APPDATA"] = appdata_.path().string();
        env["ILVO_HOME"] = home.string();
        env["USERNAME"] = "e2e";
        return GameProcess::start(ILVO_GAME, args, env, runs_.path(), tag);
    }

    bool printed(const std::string& prefix, const std::string& tag = "game") const {
        for (const std::string& line : test::file_lines(runs_.path() / (tag + ".out"))) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    // The game window of process `pid`, once its frame loop has named it.
    std::optional<std::string> window_of(pid_t pid) const {
        std::optional<std::string> found;
        wait_until(LOADING, [&] {
            const std::optional<std::vector<std::string>> out =
                screen_.run_xdotool({"search", "--pid", std::to_string(pid), "--name", "^Ilvo World - "});
            if (out && !out->empty()) found = out->front();
            return found.has_value();
        });
        return found;
    }

    std::optional<Title> title() const {
        const std::optional<std::vector<std::string>> out =
            screen_.run_xdotool({"search", "--name", "^Ilvo World - ", "getwindowname"});
        if (!out || out->empty()) return std::nullopt;
        return parse_title(out->front());
    }

    // Two title refreshes after the call: at least one whole frame ran since.
    std::optional<Title> next_titles(int refreshes = 2) const {
        std::optional<Title> last = title();
        int seen = 0;
        wait_until(PATIENCE, [&] {
            const std::optional<Title> now = title();
            if (now && (!last || now->text != last->text)) {
                ++seen;
                last = now;
            }
            return seen >= refreshes;
        });
        return last;
    }

    // The title once the camera has stood still over two refreshes.
    std::optional<Title> settled_title() const {
        std::optional<Title> last;
        std::optional<Title> settled;
        wait_until(PATIENCE, [&] {
            const std::optional<Title> now = next_titles(1);
            if (now && last && now->text != last->text && now->x == last->x && now->y == last->y && now->z == last->z) {
                settled = now;
            }
            last = now;
            return settled.has_value();
        });
        return settled;
    }

    DecodedImage picture() const {
        std::optional<DecodedImage> image = screen_.picture();
        EXPECT_TRUE(image) << "no picture of the screen";
        return image ? std::move(*image) : DecodedImage{};
    }

    // Waits until the screen shows what `shown` looks for; that picture
    // is kept as the last one shown.
    bool shows(const std::function<bool(const DecodedImage&)>& shown, std::chrono::seconds limit = PATIENCE) const {
        return wait_until(limit, [&] {
            std::optional<DecodedImage> image = screen_.picture();
            if (!image || image->width != WIDTH || !shown(*image)) return false;
            last_shown_ = std::move(*image);
            return true;
        });
    }

    void save(const DecodedImage& image, const std::string& file) const {
        const Status saved = write_image_file((shots_ / file).string(), image.width, image.height, image.rgba);
        EXPECT_TRUE(saved.ok()) << saved.error();
    }

    bool xdotool(const std::vector<std::string>& args) const { return screen_.run_xdotool(args).has_value(); }

    // Lets `key` (or "mouse" for the left button) go, and waits until the
    // game has polled it up: a key pressed again before that poll would be
    // one long press to the game.
    void release(const std::string& key) const {
        xdotool(key == "mouse" ? std::vector<std::string>{"mouseup", "1"} : std::vector<std::string>{"keyup", key});
        next_titles();
    }

    // Holds `key` down until `taken` sees the game act on it.
    bool press_until(const std::string& key, const std::function<bool(const DecodedImage&)>& taken) const {
        if (!xdotool({"keydown", key})) return false;
        const bool seen = shows(taken);
        release(key);
        return seen;
    }

    // Holds `key` down over whole frames, for a key whose effect does not show.
    void press_over_frames(const std::string& key) const {
        xdotool({"keydown", key});
        next_titles();
        release(key);
    }

    mutable DecodedImage last_shown_;
    TempDir home_;
    TempDir appdata_;
    TempDir runs_;
    TempDir frame_buffer_;
    const std::filesystem::path shots_ = std::filesystem::current_path() / "playthrough";
    XScreen screen_{WIDTH, HEIGHT, frame_buffer_.path(), runs_.path()};
};

TEST_F(Playthrough, WalkCraftBuildAndQuitThroughTheWindow) {
    const auto started = Clock::now();
    const HandRow mortar = hand_row("argamassa");
    ASSERT_GE(mortar.index, 0) << "the shipped catalogue has a hand recipe for mortar";

    GameProcess game =
        start_game({"--validation", "--host", "--port", "0", "--test-kit", "--name", "tester", "--test-identity"});
    ASSERT_TRUE(wait_until(LOADING, [&] { return printed("[server] tester joined as #"); })) << "the login";

    // Spawned on the own plot: the camera settles there.
    const std::optional<Title> spawn = settled_title();
    ASSERT_TRUE(spawn) << "the window title never settled";
    ASSERT_EQ(spawn->width, WIDTH) << spawn->text;
    ASSERT_EQ(spawn->height, HEIGHT) << spawn->text;

    // W held until the title shows the camera a metre on.
    ASSERT_TRUE(xdotool({"keydown", "w"}));
    const bool walked = wait_until(PATIENCE, [&] {
        const std::optional<Title> now = title();
        return now && ground_distance(spawn->x, spawn->z, now->x, now->z) >= 1.0f;
    });
    release("w");
    ASSERT_TRUE(walked) << "W never moved the player";
    const std::optional<Title> moved = settled_title();
    ASSERT_TRUE(moved);
    const DecodedImage plain = picture();
    save(plain, "walked.png");

    // Tab opens the inventory, and Tab again closes it.
    const int inventory_margin = (WIDTH - 920) / 2 + 6;
    ASSERT_TRUE(press_until("Tab", [&](const DecodedImage& now) { return panel_over(now, plain, inventory_margin); }))
        << "Tab showed no inventory";
    save(last_shown_, "inventory.png");
    ASSERT_TRUE(press_until("Tab", [&](const DecodedImage& now) { return panel_gone(now, plain, inventory_margin); }))
        << "Tab did not close the inventory";

    // C opens the work panel; a click on the mortar's row crafts it. The
    // row turns to the active colour while the work runs, and back after.
    const int work_x = (WIDTH - 1100) / 2;
    ASSERT_TRUE(press_until("c", [&](const DecodedImage& now) { return panel_over(now, plain, work_x + 6); }))
        << "C showed no work panel";
    const int panel_y = (HEIGHT - (58 * mortar.count + 180)) / 2;
    const int row_y = panel_y + 76 + 58 * mortar.index;
    const auto row_active = [&](const DecodedImage& now) {
        return count_pixels(now, work_x + 26, row_y + 8, work_x + 34, row_y + 44, greenish) > 200;
    };
    const DecodedImage unhovered = picture();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(work_x + 24 + 526), std::to_string(row_y + 26)}));
    ASSERT_TRUE(shows([&](const DecodedImage& now) {
        return brightness(now, work_x + 30, row_y + 26) > brightness(unhovered, work_x + 30, row_y + 26) + 6;
    })) << "the mortar's row never showed the mouse over it";
    save(last_shown_, "work_panel.png");
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    const bool working = shows(row_active);
    release("mouse");
    ASSERT_TRUE(working) << "the click on the mortar's row started no work";
    save(last_shown_, "work_running.png");
    ASSERT_TRUE(shows([&](const DecodedImage& now) { return !row_active(now); }, 2 * PATIENCE))
        << "the work never ended";
    ASSERT_TRUE(press_until("c", [&](const DecodedImage& now) { return panel_gone(now, plain, work_x + 6); }))
        << "C did not close the work panel";

    // B enters build mode: its box at the bottom right says the stone floor
    // (piece 1) can go where the player looks. A click places it, and the
    // same spot then shows a refusal.
    const int box_x = WIDTH - 584;
    const int box_y = HEIGHT - 300;
    const auto verdict = [&](const DecodedImage& now, bool (*colour)(const std::uint8_t*)) {
        return count_pixels(now, box_x + 18, box_y + 100, box_x + 540, box_y + 135, colour) > 40;
    };
    ASSERT_TRUE(press_until("b", [&](const DecodedImage& now) {
        return 4 * brightness(now, box_x + 6, box_y + 6) < 3 * brightness(plain, box_x + 6, box_y + 6);
    })) << "B showed no build box";
    press_over_frames("1");
    ASSERT_TRUE(shows([&](const DecodedImage& now) { return verdict(now, greenish); }))
        << "the floor cannot be built where the player looks";
    save(last_shown_, "build_mode.png");
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    const bool placed = shows([&](const DecodedImage& now) { return verdict(now, reddish); });
    release("mouse");
    EXPECT_TRUE(placed) << "the spot never turned occupied";
    save(last_shown_, "placed.png");

    // Escape leaves build mode; Escape again quits.
    ASSERT_TRUE(press_until("Escape", [&](const DecodedImage& now) {
        return std::abs(brightness(now, box_x + 6, box_y + 6) - brightness(plain, box_x + 6, box_y + 6)) <= 24;
    })) << "Escape did not leave build mode";
    xdotool({"keydown", "Escape"});
    const GameExit exit = game.wait(PATIENCE);
    xdotool({"keyup", "Escape"});
    EXPECT_FALSE(exit.timed_out) << "Escape did not quit";
    EXPECT_EQ(exit.signal, 0) << exit.all();
    EXPECT_EQ(exit.code, 0) << exit.all();
    EXPECT_TRUE(exit.out_has("[server] stopped")) << exit.all();
    EXPECT_EQ(exit.vulkan_lines(), std::vector<std::string>{}) << "the whole run under validation";

    const SavedWorld world = read_world(home_.path() / "data" / "server.db");
    ASSERT_TRUE(world.tester) << "no account row";
    EXPECT_LT(
        ground_distance(moved->x, moved->z, static_cast<float>(world.tester->x), static_cast<float>(world.tester->z)),
        0.5f)
        << "the position after the walk";
    // The test kit, less one mortar's clay and rubble, plus its two mortars,
    // less the floor's four stones and one mortar.
    const std::map<std::string, std::int64_t> expected{{"pedra", 146},   {"tijolo_recuperado", 200},
                                                       {"madeira", 150}, {"argila", 99},
                                                       {"entulho", 58},  {"argamassa", 1}};
    EXPECT_EQ(world.tester->items, expected);
    EXPECT_EQ(world.pieces, std::vector<std::string>{"piso_pedra"});

    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    RecordProperty("playthrough_seconds", std::to_string(seconds));
}

// The host quits while another player's client is in its world: that client
// tears down as after any frame-loop error and ends with the server's reason.
// The guest hosts a world of its own as well, so that its teardown shows: its
// server stops only when the shutdown flag is set, after the renderer and
// the device are gone.
TEST_F(Playthrough, TheHostStoppingFirstEndsItsGuestsRun) {
    const std::vector<std::string> above_the_city{"--pos", "0", "2000", "0"};
    std::vector<std::string> host_args{"--validation", "--host", "--port", "0", "--name", "hoster", "--test-identity"};
    host_args.insert(host_args.end(), above_the_city.begin(), above_the_city.end());
    GameProcess host = start_game(host_args, "game");
    const pid_t host_pid = host.pid();
    ASSERT_TRUE(wait_until(LOADING, [&] { return printed("[server] hoster joined as #"); })) << "the host's own login";
    const std::optional<std::uint16_t> port = host.listening_port(PATIENCE);
    ASSERT_TRUE(port) << "the host's listening line";

    const std::string host_address = "127.0.0.1:" + std::to_string(*port);
    std::vector<std::string> guest_args{"--validation", "--windowed", "--host", "--port", "0",
                                        "--connect",    host_address, "--name", "guest",  "--test-identity"};
    guest_args.insert(guest_args.end(), above_the_city.begin(), above_the_city.end());
    const TempDir guest_home;
    test::make_game_home(guest_home.path(), ILVO_SOURCE_DIR, ILVO_BUILT_ASSETS);
    GameProcess guest = start_game(guest_args, "guest", guest_home.path());
    ASSERT_TRUE(wait_until(LOADING, [&] { return printed("[server] guest joined as #"); })) << "the guest's login";
    ASSERT_TRUE(window_of(guest.pid())) << "the guest's frame loop never ran";

    // Escape in the host's window: no panel open and not in build mode, so it quits.
    const std::optional<std::string> host_window = window_of(host_pid);
    ASSERT_TRUE(host_window);
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", *host_window}));
    ASSERT_TRUE(xdotool({"keydown", "Escape"}));
    const GameExit hosting = host.wait(PATIENCE);
    xdotool({"keyup", "Escape"});
    EXPECT_EQ(hosting.code, 0) << hosting.all();
    EXPECT_TRUE(hosting.out_has("[server] stopped")) << hosting.all();
    EXPECT_EQ(hosting.vulkan_lines(), std::vector<std::string>{}) << "the host's run under validation";

    const GameExit guest_exit = guest.wait(PATIENCE);
    EXPECT_FALSE(guest_exit.timed_out) << "the guest never noticed";
    EXPECT_EQ(guest_exit.signal, 0) << guest_exit.all();
    EXPECT_EQ(guest_exit.code, 1) << guest_exit.all();
    EXPECT_TRUE(guest_exit.err_has("Fatal: disconnected from server: DisconnectedByServer")) << guest_exit.all();
    ASSERT_FALSE(guest_exit.err.empty());
    EXPECT_EQ(guest_exit.err.back(), "Fatal: disconnected from server: DisconnectedByServer")
        << "the last line, after the teardown\n"
        << guest_exit.all();
    EXPECT_TRUE(guest_exit.out_has("[server] stopped")) << "the guest's own server was stopped and joined\n"
                                                        << guest_exit.all();
    EXPECT_EQ(guest_exit.vulkan_lines(), std::vector<std::string>{}) << "the teardown left something";
}

}  // namespace
}  // namespace ilvo
