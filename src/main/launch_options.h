#pragma once
// The command line: everything a run needs beyond the data files. Parsing
// never fails and never prints; unknown arguments and malformed values are
// absorbed by per-option fallbacks, and each is named in a warning line that
// the caller prints, so that a typo is not silent.

#include "scene/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

constexpr std::uint16_t DEFAULT_PORT = 27020;
constexpr std::uint64_t DEFAULT_MAX_PLAYERS = 128;
constexpr std::uint32_t DEFAULT_SCREENSHOT_FRAME = 90;
constexpr float DEFAULT_SHOWCASE_DIST = 4.5f;

// The player name when the login name gives fewer than three usable characters.
inline constexpr std::string_view FALLBACK_PLAYER_NAME = "jogador";

struct LaunchOptions {
    std::string name;
    std::optional<std::string> screenshot;
    std::optional<std::string> connect;  // host or address, optionally ":port"
    std::optional<std::string> open;     // panel kept open: "kiln", "craft" or "skills"
    std::optional<Vec3> pos;
    std::optional<Vec3> plot_pos;
    std::uint64_t bots = 0;
    std::uint64_t max_players = DEFAULT_MAX_PLAYERS;
    std::uint32_t frames = DEFAULT_SCREENSHOT_FRAME;
    float yaw = 0.0f;    // degrees
    float pitch = 0.0f;  // degrees
    float showcase_dist = DEFAULT_SHOWCASE_DIST;
    std::uint16_t port = DEFAULT_PORT;
    bool windowed = false;
    bool validation = false;
    bool showcase = false;
    bool open_inventory = false;
    bool host = false;
    bool test_kit = false;
    bool build_mode = false;
    bool auto_open_chest = false;
    bool test_identity = false;
    bool yaw_given = false;
    bool ao_debug = false;
    bool offline = false;
    bool operator==(const LaunchOptions&) const = default;
};

struct CommandLine {
    LaunchOptions options;
    // "Warning: ..." lines, in the order of the arguments they name; then,
    // without --host, one for each option only the embedded server reads.
    std::vector<std::string> warnings;
};

// `args` starts with the program's path, which is skipped. `default_name`
// is the name used unless --name is given (see default_player_name).
CommandLine parse_command_line(std::span<const std::string> args, std::string default_name);

// The options alone, the warnings dropped.
LaunchOptions parse_launch_options(std::span<const std::string> args, std::string default_name);

// The default player name from the login name: the value of USERNAME, or of
// USER when USERNAME is unset (Linux sets USER alone), none when both are
// unset. Its Unicode letters, digits and underscores, at most the first 16 of
// them; "jogador" when fewer than 3 remain or the value is not valid UTF-8.
std::string default_player_name(const std::optional<std::string>& username, const std::optional<std::string>& user);

}  // namespace ilvo
