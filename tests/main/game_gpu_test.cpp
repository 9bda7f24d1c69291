// The real game under Xvfb on the software Vulkan driver: offline, hosting,
// a second process joining, identity keys and the ways a run fails. Each
// test starts the executable with its own APPDATA and ILVO_HOME in
// temporary folders and always names a mode, so no run leaves the machine.

#include "../support/decoded_image.h"
#include "../support/game_home.h"
#include "../support/game_process.h"
#include "../support/polling.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace ilvo {
namespace {

using namespace std::chrono_literals;
using test::EnvChanges;
using test::GameExit;
using test::GameProcess;
using test::TempDir;

// A frame of the whole city costs seconds on the software driver; from
// 2 km up everything lies beyond the draw distance and a frame is cheap.
const std::vector<std::string> ABOVE_THE_CITY{"--pos", "0", "2000", "0"};

std::vector<std::string> joined(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct AccountRow {
    std::string name;
    std::string inventory;
    std::optional<std::int64_t> last_login;
    std::optional<std::int64_t> last_logout;
    std::optional<double> x;  // the saved position
    std::optional<double> z;
};

std::optional<std::int64_t> optional_integer(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(statement, column);
}

std::optional<double> optional_real(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(statement, column);
}

std::vector<AccountRow> account_rows(const std::filesystem::path& db) {
    std::vector<AccountRow> rows;
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        sqlite3_close(connection);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection,
                       "SELECT name, inventory, last_login, last_logout, pos_x, pos_z FROM accounts ORDER BY id", -1,
                       &statement, nullptr);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                        optional_integer(statement, 2), optional_integer(statement, 3), optional_real(statement, 4),
                        optional_real(statement, 5)});
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

// A game-files directory of its own (the shipped catalogues and the built
// assets), an APPDATA of its own and a folder for the runs' output.
class Game : public ::testing::Test {
protected:
    void SetUp() override { test::make_game_home(home_.path(), ILVO_SOURCE_DIR, ILVO_BUILT_ASSETS); }

    EnvChanges env(const std::filesystem::path& appdata) const {
        return {{"APPDATA", appdata.string()}, {"ILVO_HOME", home_.path().string()}, {"USERNAME", "e2e"}};
    }

    GameProcess start(const std::vector<std::string>& args, const std::string& tag) const {
        return start(args, tag, env(appdata_.path()));
    }
    GameProcess start(const std::vector<std::string>& args, const std::string& tag, const EnvChanges& changes) const {
        return GameProcess::start(ILVO_GAME, args, changes, runs_.path(), tag);
    }

    GameExit run(const std::vector<std::string>& args, const std::string& tag) const {
        return start(args, tag).wait(240s);
    }

    std::filesystem::path output(const std::string& file) const { return runs_.path() / file; }
    std::filesystem::path database() const { return home_.path() / "data" / "server.db"; }

    TempDir home_;
    TempDir appdata_;
    TempDir runs_;
};

void expect_clean_exit(const GameExit& exit, const char* what) {
    EXPECT_FALSE(exit.timed_out) << what;
    EXPECT_EQ(exit.signal, 0) << what << "\n" << exit.all();
    EXPECT_EQ(exit.code, 0) << what << "\n" << exit.all();
}

void expect_no_vulkan_lines(const GameExit& exit, const char* what) {
    for (const std::string& line : exit.vulkan_lines()) ADD_FAILURE() << what << ": " << line;
}

// Ended by its error with exit code 1, never by an abort.
void expect_failure(const GameExit& exit, const std::string& line, const char* what) {
    EXPECT_FALSE(exit.timed_out) << what;
    EXPECT_EQ(exit.signal, 0) << what << "\n" << exit.all();
    EXPECT_EQ(exit.code, 1) << what << "\n" << exit.all();
    EXPECT_TRUE(exit.err_has(line)) << what << ": no \"" << line << "\"\n" << exit.all();
}

double loaded_seconds(const GameExit& exit) {
    const std::regex loaded(R"(Loaded in (\d+\.\d\d) s)");
    for (const std::string& line : exit.out) {
        std::smatch match;
        if (std::regex_match(line, match, loaded)) return std::stod(match[1]);
    }
    ADD_FAILURE() << "no \"Loaded in {:.2} s\" line\n" << exit.all();
    return 0.0;
}

double mean_brightness(const test::DecodedImage& image, std::uint32_t y) {
    double sum = 0.0;
    for (std::uint32_t x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.pixel(x, y);
        sum += p[0] + p[1] + p[2];
    }
    return sum / (3.0 * image.width);
}

TEST_F(Game, OfflineScreenshotOfTheCity) {
    const GameExit exit = run({"--validation", "--pos", "0", "20", "0", "--yaw", "30", "--pitch", "-10", "--screenshot",
                               "s.png", "--frames", "3"},
                              "offline");
    expect_clean_exit(exit, "offline");
    expect_no_vulkan_lines(exit, "offline with validation");
    EXPECT_TRUE(exit.out_has("Game files: " + home_.path().string())) << exit.all();
    const double loaded = loaded_seconds(exit);
    RecordProperty("loaded_seconds", std::to_string(loaded));
    EXPECT_TRUE(exit.out_has("Screenshot saved: s.png")) << exit.all();
    EXPECT_FALSE(exit.out_has("[net] ") || exit.err_has("[net] ")) << "offline runs do not connect\n" << exit.all();

    const std::optional<test::DecodedImage> image = test::decode_png_file(output("s.png").string());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 1920u);
    ASSERT_EQ(image->height, 1080u);
    std::size_t magenta = 0;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
        if (image->rgba[i] == 255 && image->rgba[i + 1] == 0 && image->rgba[i + 2] == 255) ++magenta;
    }
    EXPECT_EQ(magenta, 0u) << "every texture decoded";
    const std::uint8_t* zenith = image->pixel(960, 0);
    EXPECT_GT(zenith[2], zenith[0]) << "the top row is blue sky";
    EXPECT_GT(std::abs(mean_brightness(*image, 0) - mean_brightness(*image, 300)), 3.0) << "the sky has a gradient";
    double low = 1e9;
    double high = 0.0;
    for (std::uint32_t y = 700; y < 1080; y += 20) {
        low = std::min(low, mean_brightness(*image, y));
        high = std::max(high, mean_brightness(*image, y));
    }
    EXPECT_GT(high - low, 2.0) << "the ground is shaded, not flat";
}

// On port 0 the system picks the server's port as it binds: the game's own
// client connects to the port its server announced.
TEST_F(Game, HostedRunKeepsItsPlayerAndNoBot) {
    const GameExit exit = run(joined({"--validation", "--host", "--port", "0", "--bots", "3", "--test-kit", "--name",
                                      "tester", "--test-identity", "--screenshot", "h.png", "--frames", "60"},
                                     ABOVE_THE_CITY),
                              "hosted");
    expect_clean_exit(exit, "hosted");
    expect_no_vulkan_lines(exit, "hosted with validation");
    const std::optional<std::uint16_t> listening = test::listening_port(exit.out);
    ASSERT_TRUE(listening) << exit.all();
    ASSERT_NE(*listening, 0) << exit.all();
    const std::string port = std::to_string(*listening);
    for (const std::string& line :
         {std::string("[server] generating world..."),
          std::string("[server] TEST KIT ON: every login gets building materials"),
          std::string("[server] spawned 3 bots"), std::string("Loaded in "),
          "[net] connecting to 127.0.0.1:" + port + " as \"tester\"", std::string("[server] new account 'tester'"),
          std::string("[server] tester joined as #3"), std::string("Screenshot saved: h.png"),
          std::string("[server] stopped")}) {
        EXPECT_TRUE(exit.out_has(line)) << "no \"" << line << "\"\n" << exit.all();
    }
    const std::vector<AccountRow> rows = account_rows(database());
    ASSERT_EQ(rows.size(), 1u) << "bots have no account";
    EXPECT_EQ(rows[0].name, "tester");
    EXPECT_NE(rows[0].inventory.find("pedra"), std::string::npos) << "the test kit: " << rows[0].inventory;
    EXPECT_TRUE(rows[0].last_login);
    EXPECT_TRUE(rows[0].last_logout);
}

// A hosted run high above the city with a panel or build mode asked for on
// the command line; the image of its 30th frame (the login is done within
// about a dozen).
class HostedPanels : public Game {
protected:
    test::DecodedImage hosted_shot(const std::vector<std::string>& panel, const std::string& tag) {
        const GameExit exit = run(joined(joined({"--host", "--port", "0", "--test-kit", "--name", "tester",
                                                 "--test-identity", "--screenshot", tag + ".png", "--frames", "30"},
                                                ABOVE_THE_CITY),
                                         panel),
                                  tag);
        expect_clean_exit(exit, tag.c_str());
        std::optional<test::DecodedImage> image = test::decode_png_file(output(tag + ".png").string());
        EXPECT_TRUE(image) << tag;
        return image ? std::move(*image) : test::DecodedImage{};
    }

    // The overlay blends in linear light, so a panel darkens the sky rather
    // than blacking it out: "dark" is against the sky at the frame's left
    // edge on the same row, where nothing is drawn over it.
    static int brightness(const test::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = image.pixel(x, y);
        return p[0] + p[1] + p[2];
    }
    static bool darkened(const test::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
        return 2 * brightness(image, x, y) < brightness(image, 4, y);
    }

    // The crosshair's 4 x 4 centre in the text colour over its dark backing.
    static bool crosshair_shown(const test::DecodedImage& image) {
        const std::uint8_t* centre = image.pixel(960, 540);
        return centre[0] > 200 && centre[1] > 200 && centre[2] > 200 && darkened(image, 957, 540);
    }

    // A pixel of a panel's background.
    static bool panel_at(const test::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
        return darkened(image, x, y);
    }
};

TEST_F(HostedPanels, WithoutAPanelOnlyTheCrosshair) {
    const test::DecodedImage image = hosted_shot({}, "no_panel");
    ASSERT_EQ(image.width, 1920u);
    EXPECT_TRUE(crosshair_shown(image));
    EXPECT_FALSE(panel_at(image, 510, 540)) << "the sky where the inventory would be";
}

TEST_F(HostedPanels, TheInventoryPanelHidesTheCrosshair) {
    const test::DecodedImage image = hosted_shot({"--open-inventory"}, "inventory");
    ASSERT_EQ(image.width, 1920u);
    EXPECT_TRUE(panel_at(image, 510, 540)) << "the panel's left margin, 920 wide from x 500";
    EXPECT_FALSE(crosshair_shown(image));
}

TEST_F(HostedPanels, TheSkillsPanelHidesTheCrosshair) {
    const test::DecodedImage image = hosted_shot({"--open", "skills"}, "skills");
    ASSERT_EQ(image.width, 1920u);
    EXPECT_TRUE(panel_at(image, 520, 540)) << "the panel's left margin, 900 wide from x 510";
    EXPECT_FALSE(crosshair_shown(image));
}

TEST_F(HostedPanels, TheWorkPanelHidesTheCrosshair) {
    const test::DecodedImage image = hosted_shot({"--open", "craft"}, "craft");
    ASSERT_EQ(image.width, 1920u);
    EXPECT_TRUE(panel_at(image, 420, 540)) << "the panel's left margin, 1100 wide from x 410";
    EXPECT_FALSE(crosshair_shown(image));
}

TEST_F(HostedPanels, BuildModeShowsItsBoxBesideTheCrosshair) {
    const test::DecodedImage image = hosted_shot({"--build-mode"}, "build");
    ASSERT_EQ(image.width, 1920u);
    EXPECT_TRUE(panel_at(image, 1340, 785)) << "the information box, 560 x 150 at (1336, 780)";
    EXPECT_TRUE(crosshair_shown(image));
}

// True once a line of the file starts with `prefix`; false when `limit` passes first.
bool wait_for_line(const std::filesystem::path& file, const std::string& prefix, std::chrono::seconds limit) {
    const auto has_line = [&] {
        for (const std::string& line : test::file_lines(file)) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    };
    return test::poll_until([] { std::this_thread::sleep_for(100ms); }, has_line, limit);
}

// The host plays until its guest has come and gone, however long the
// guest takes to load, and then quits as on Ctrl+C.
TEST_F(Game, SecondProcessJoinsAndLeavesTheHost) {
    GameProcess host =
        start(joined({"--windowed", "--host", "--port", "0", "--name", "hoster", "--test-identity"}, ABOVE_THE_CITY),
              "host");
    const std::optional<std::uint16_t> listening = host.listening_port(240s);
    ASSERT_TRUE(listening) << host.wait(1s).all();
    const std::string port = std::to_string(*listening);
    const GameExit guest = start(joined({"--connect", "127.0.0.1:" + port, "--name", "guest", "--test-identity",
                                         "--screenshot", "guest.png", "--frames", "15"},
                                        ABOVE_THE_CITY),
                                 "guest")
                               .wait(240s);
    const bool left = wait_for_line(output("host.out"), "[server] guest (#", 60s);
    kill(host.pid(), SIGTERM);
    const GameExit hosting = host.wait(240s);
    expect_clean_exit(guest, "guest");
    expect_clean_exit(hosting, "host");
    EXPECT_TRUE(guest.out_has("[net] connecting to 127.0.0.1:" + port + " as \"guest\"")) << guest.all();
    EXPECT_TRUE(hosting.out_has("[server] guest joined as #")) << hosting.all();
    EXPECT_TRUE(left) << "the leave line\n" << hosting.all();
    EXPECT_TRUE(hosting.out_has("[server] stopped")) << hosting.all();
}

TEST_F(Game, TheKeyFileOwnsTheName) {
    const std::vector<std::string> login =
        joined({"--host", "--port", "0", "--name", "keeper", "--screenshot", "k.png", "--frames", "20"}, ABOVE_THE_CITY);
    const GameExit first = run(login, "first");
    expect_clean_exit(first, "first");
    EXPECT_TRUE(std::filesystem::exists(appdata_.path() / "KelmoFPS" / "identity-keeper.key")) << first.all();
    EXPECT_TRUE(first.out_has("[server] keeper joined as #")) << first.all();

    const GameExit again = run(login, "again");
    expect_clean_exit(again, "again");
    EXPECT_TRUE(again.out_has("[server] keeper joined as #")) << "the same key logs in again\n" << again.all();
    EXPECT_FALSE(again.out_has("[server] new account")) << again.all();

    const TempDir other_appdata;
    const GameExit stranger = start(login, "stranger", env(other_appdata.path())).wait(240s);
    expect_clean_exit(stranger, "stranger");
    EXPECT_TRUE(stranger.err_has("[net] login refused: Esse nome pertence a outra conta (outra chave de identidade)"))
        << stranger.all();
    ASSERT_EQ(account_rows(database()).size(), 1u);
}

TEST_F(Game, WithoutADisplayNoWindowOpens) {
    const GameExit exit = start({"--offline"}, "no_display",
                                [&] {
                                    EnvChanges changes = env(appdata_.path());
                                    changes["DISPLAY"] = std::nullopt;
                                    changes["WAYLAND_DISPLAY"] = std::nullopt;
                                    return changes;
                                }())
                              .wait(60s);
    EXPECT_EQ(exit.code, 1) << exit.all();
    EXPECT_EQ(exit.signal, 0) << exit.all();
    EXPECT_TRUE(exit.err_has("glfwInit failed: ") || exit.err_has("glfwCreateWindow failed")) << exit.all();
    EXPECT_FALSE(exit.out_has("Game files: ")) << "no game file is read before the window\n" << exit.all();
}

// Runs xdotool on the test's display and returns what it printed, or none
// when it failed.
std::optional<std::string> xdotool(const std::string& args) {
    FILE* pipe = popen(("xdotool " + args + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) printed += buffer;
    if (pclose(pipe) != 0) return std::nullopt;
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    return printed;
}

// Xvfb runs no window manager: when the full-screen window loses focus, GLFW
// cannot iconify it and says so, and the game plays on until Escape.
TEST_F(Game, AFullScreenWindowThatLosesFocusPlaysOn) {
    GameProcess game = start({"--offline", "--pos", "0", "2000", "0"}, "focus");
    ASSERT_TRUE(wait_for_line(output("focus.out"), "Loaded in ", 240s)) << game.wait(1s).all();
    const std::optional<std::string> window = xdotool("search --name \"^Ilvo World\"");
    ASSERT_TRUE(window) << "the game's window";
    const std::optional<std::string> root = xdotool("search --maxdepth 0 --name \"\"");
    ASSERT_TRUE(root && xdotool("windowfocus " + *root)) << "the focus moves to the root window";
    const std::string unavailable =
        "GLFW Error: X11: Iconification of full screen windows requires a WM that supports EWMH full screen";
    EXPECT_TRUE(wait_for_line(output("focus.err"), unavailable, 60s));

    ASSERT_TRUE(xdotool("windowfocus " + *window));
    ASSERT_TRUE(xdotool("keydown --window " + *window + " Escape"));
    const GameExit exit = game.wait(120s);
    expect_clean_exit(exit, "escape after the focus came back");
    EXPECT_TRUE(exit.err_has(unavailable)) << exit.all();
    EXPECT_FALSE(exit.err_has("Fatal: ")) << exit.all();
}

TEST_F(Game, AnUnresolvableServerEndsTheRunWhileTheServerStarts) {
    const GameExit exit = run({"--host", "--port", "0", "--connect", "nowhere.invalid"}, "unresolvable");
    expect_failure(exit, "Fatal: ", "unresolvable --connect");
    EXPECT_FALSE(exit.out_has("Loaded in ")) << exit.all();
}

TEST_F(Game, AScreenshotThatCannotBeWrittenEndsTheRunAfterTheTeardown) {
    const GameExit exit =
        run(joined({"--host", "--port", "0", "--screenshot", "shot.bmp", "--frames", "0"}, ABOVE_THE_CITY), "bmp");
    expect_failure(exit, "Fatal: ", ".bmp screenshot");
    EXPECT_TRUE(exit.out_has("[server] stopped")) << "the server thread was stopped and joined first\n" << exit.all();
}

// A server that cannot start (its database is a folder) never binds: the
// client, which on port 0 waits for the port its server bound, ends the run
// at start-up instead of waiting on.
TEST_F(Game, AHostedServerThatNeverListensEndsTheRun) {
    ASSERT_TRUE(std::filesystem::create_directory(database()));
    const GameExit exit =
        run(joined({"--host", "--port", "0", "--screenshot", "never.png", "--frames", "0"}, ABOVE_THE_CITY), "never");
    expect_failure(exit, "Fatal: the embedded server ended without listening", "a server that never listens");
    EXPECT_TRUE(exit.err_has("[server] fatal: open " + database().string())) << exit.all();
    EXPECT_FALSE(exit.out_has("[net] connecting to ")) << exit.all();
}

// Hosting high above the city as `name` until something ends the run.
std::vector<std::string> hosting_as(const std::string& name) {
    return joined({"--host", "--port", "0", "--name", name, "--test-identity"}, ABOVE_THE_CITY);
}

// The player's row as the server's stop leaves it: the logout stamped and a
// position in the world saved.
void expect_saved_at_stop(const std::filesystem::path& db, const std::string& name) {
    for (const AccountRow& row : account_rows(db)) {
        if (row.name != name) continue;
        EXPECT_TRUE(row.last_logout) << name;
        ASSERT_TRUE(row.x && row.z) << name;
        EXPECT_LE(std::abs(*row.x), 773.0) << name;
        EXPECT_LE(std::abs(*row.z), 773.0) << name;
        return;
    }
    ADD_FAILURE() << "no row for " << name;
}

// Ctrl+C, or the system asking the game to end, takes the way out of Escape.
TEST_F(Game, AStopSignalEndsAHostedRunAsEscapeDoes) {
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"sigint", SIGINT}, {"sigterm", SIGTERM}};
    for (const auto& c : cases) {
        GameProcess game = start(hosting_as(c.name), c.name);
        ASSERT_TRUE(wait_for_line(output(std::string(c.name) + ".out"),
                                  "[server] " + std::string(c.name) + " joined as #", 300s))
            << game.wait(1s).all();
        ASSERT_EQ(kill(game.pid(), c.signal), 0);
        const GameExit exit = game.wait(120s);
        expect_clean_exit(exit, c.name);
        EXPECT_TRUE(exit.out_has("[server] stopped")) << c.name << "\n" << exit.all();
        EXPECT_FALSE(exit.err_has("Fatal: ")) << c.name << "\n" << exit.all();
        expect_saved_at_stop(database(), c.name);
    }
}

// The game with a fault put in throws, once told with SIGUSR1, inside the
// frame loop or as the teardown begins (that run is ended by SIGINT).
TEST_F(Game, AnExceptionInAHostedRunStillStopsTheServerWithItsSave) {
    const struct {
        const char* point;
        std::vector<int> signals;
    } cases[] = {{"frame", {SIGUSR1}}, {"teardown", {SIGUSR1, SIGINT}}};
    for (const auto& c : cases) {
        const std::string name = std::string("thrown_") + c.point;
        EnvChanges changes = env(appdata_.path());
        changes["ILVO_THROW_AT"] = c.point;
        GameProcess game = GameProcess::start(ILVO_THROWING_GAME, hosting_as(name), changes, runs_.path(), name);
        ASSERT_TRUE(wait_for_line(output(name + ".out"), "[server] " + name + " joined as #", 300s))
            << game.wait(1s).all();
        for (const int signal : c.signals) ASSERT_EQ(kill(game.pid(), signal), 0);
        const GameExit exit = game.wait(120s);
        expect_failure(exit, std::string("Fatal: thrown at the ") + c.point, c.point);
        EXPECT_TRUE(exit.out_has("[server] stopped")) << c.point << "\n" << exit.all();
        expect_saved_at_stop(database(), name);
    }
}

// A warning is no error: it goes to standard output with the other lines.
TEST_F(Game, AMistypedOptionIsNamedOnStandardOutput) {
    const GameExit exit =
        run(joined({"--offline", "--hots", "--screenshot", "typo.png", "--frames", "0"}, ABOVE_THE_CITY), "typo");
    expect_clean_exit(exit, "typo");
    EXPECT_TRUE(exit.out_has("Warning: ignoring unknown argument \"--hots\"")) << exit.all();
    EXPECT_FALSE(exit.err_has("Warning: ")) << exit.all();
}

}  // namespace
}  // namespace ilvo
