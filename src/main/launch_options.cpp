#include "main/launch_options.h"

#include "common/decimal_text.h"
#include "common/utf8_text.h"
#include "protocol/player_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ilvo {
namespace {

// Walks the arguments; a value option that ends the line sees the empty text.
// What it cannot read it notes as a warning line and replaces by the
// option's fallback.
class ArgumentCursor {
public:
    ArgumentCursor(std::span<const std::string> args, std::vector<std::string>& warnings)
        : args_(args), warnings_(warnings) {}

    bool done() const { return index_ >= args_.size(); }
    const std::string& current() const { return args_[index_]; }
    void advance(std::size_t count = 1) { index_ += count; }
    bool value_follows() const { return index_ + 1 < args_.size(); }

    void pass_over() { warnings_.push_back(fmt::format("Warning: ignoring unknown argument \"{}\"", current())); }

    // The argument after the current one, consumed; empty at the end of the line.
    std::string take_value() {
        const std::string& option = current();
        const bool given = value_follows();
        advance();
        if (!given) {
            warnings_.push_back(fmt::format("Warning: {} has no value", option));
            return {};
        }
        return args_[index_];
    }

    // Decimal digits with at most one leading '+'; anything else, or a value
    // the type cannot hold, gives the fallback.
    template <class Int>
    Int take_integer(Int fallback) {
        const std::string& option = current();
        const bool given = value_follows();
        const std::string text = take_value();
        const std::optional<Int> value = parse_decimal<Int>(text);
        if (!value && given) unreadable(option, text, fallback);
        return value.value_or(fallback);
    }

    float take_float() {
        const std::string& option = current();
        const bool given = value_follows();
        const std::string text = take_value();
        return given ? float_or_zero(option, text) : 0.0f;
    }

    // The three arguments after the current one as floats, consumed; none
    // (and nothing consumed) when fewer than three follow.
    std::optional<Vec3> take_vec3() {
        const std::string& option = current();
        if (args_.size() - index_ < 4) {
            warnings_.push_back(fmt::format("Warning: ignoring {}: it needs three numbers", option));
            return std::nullopt;
        }
        const Vec3 value{float_or_zero(option, args_[index_ + 1]), float_or_zero(option, args_[index_ + 2]),
                         float_or_zero(option, args_[index_ + 3])};
        advance(3);
        return value;
    }

private:
    // A finite decimal float; "nan", "inf" and every other malformed text give 0.
    float float_or_zero(const std::string& option, std::string_view text) {
        const std::optional<float> value = parse_float(text);
        if (!value || !std::isfinite(*value)) {
            unreadable(option, text, 0);
            return 0.0f;
        }
        return *value;
    }

    template <class Number>
    void unreadable(const std::string& option, std::string_view text, Number fallback) {
        warnings_.push_back(fmt::format("Warning: cannot read {} \"{}\", using {}", option, text, fallback));
    }

    std::span<const std::string> args_;
    std::vector<std::string>& warnings_;
    std::size_t index_ = 1;
};

// Applies the option at the cursor; unknown arguments, and values no option
// took, are passed over.
void apply_option(LaunchOptions& options, ArgumentCursor& cursor) {
    const std::string& arg = cursor.current();
    if (arg == "--name") {
        options.name = cursor.take_value();
    } else if (arg == "--host") {
        options.host = true;
    } else if (arg == "--port") {
        options.port = cursor.take_integer(DEFAULT_PORT);
    } else if (arg == "--bots") {
        options.bots = cursor.take_integer<std::uint64_t>(0);
    } else if (arg == "--max-players") {
        options.max_players = cursor.take_integer(DEFAULT_MAX_PLAYERS);
    } else if (arg == "--test-kit") {
        options.test_kit = true;
    } else if (arg == "--connect") {
        options.connect = cursor.take_value();
    } else if (arg == "--offline") {
        options.offline = true;
    } else if (arg == "--test-identity") {
        options.test_identity = true;
    } else if (arg == "--windowed") {
        options.windowed = true;
    } else if (arg == "--validation") {
        options.validation = true;
    } else if (arg == "--ao-debug") {
        options.ao_debug = true;
    } else if (arg == "--screenshot") {
        options.screenshot = cursor.take_value();
    } else if (arg == "--frames") {
        options.frames = cursor.take_integer(DEFAULT_SCREENSHOT_FRAME);
    } else if (arg == "--pos") {
        const std::optional<Vec3> pos = cursor.take_vec3();
        if (pos) options.pos = pos;
    } else if (arg == "--yaw") {
        options.yaw = cursor.take_float();
        options.yaw_given = true;
    } else if (arg == "--pitch") {
        options.pitch = cursor.take_float();
    } else if (arg == "--plot-pos") {
        const std::optional<Vec3> offset = cursor.take_vec3();
        if (offset) options.plot_pos = offset;
    } else if (arg == "--showcase") {
        options.showcase = true;
    } else if (arg == "--showcase-dist") {
        options.showcase_dist = cursor.take_float();
    } else if (arg == "--open") {
        options.open = cursor.take_value();
    } else if (arg == "--open-chest") {
        options.auto_open_chest = true;
    } else if (arg == "--open-inventory") {
        options.open_inventory = true;
    } else if (arg == "--build-mode") {
        options.build_mode = true;
    } else {
        cursor.pass_over();
    }
}

// The options that only the embedded server reads.
constexpr std::array<std::string_view, 3> SERVER_OPTIONS = {"--bots", "--max-players", "--test-kit"};

// Each server option among the arguments scanned as options, once, in order.
void note_server_option(std::string_view arg, std::vector<std::string_view>& given) {
    const bool server_option = std::find(SERVER_OPTIONS.begin(), SERVER_OPTIONS.end(), arg) != SERVER_OPTIONS.end();
    if (server_option && std::find(given.begin(), given.end(), arg) == given.end()) given.push_back(arg);
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args, std::string default_name) {
    CommandLine line;
    line.options.name = std::move(default_name);
    std::vector<std::string_view> server_options;
    for (ArgumentCursor cursor(args, line.warnings); !cursor.done(); cursor.advance()) {
        note_server_option(cursor.current(), server_options);
        apply_option(line.options, cursor);
    }
    if (line.options.screenshot) line.options.windowed = true;
    // Without --host no server is started here, so these set nothing up.
    if (!line.options.host) {
        for (const std::string_view option : server_options) {
            line.warnings.push_back(fmt::format("Warning: ignoring {}: it needs --host", option));
        }
    }
    return line;
}

LaunchOptions parse_launch_options(std::span<const std::string> args, std::string default_name) {
    return parse_command_line(args, std::move(default_name)).options;
}

std::string default_player_name(const std::optional<std::string>& username, const std::optional<std::string>& user) {
    const std::optional<std::string>& login = username ? username : user;
    if (!login || !is_valid_utf8(*login)) return std::string(FALLBACK_PLAYER_NAME);
    std::string name;
    int kept = 0;
    for (std::size_t pos = 0; pos < login->size() && kept < MAX_NAME_CHARS;) {
        const std::size_t start = pos;
        const char32_t c = next_code_point_lossy(*login, pos);
        if (c != U'_' && !is_letter_or_digit(c)) continue;
        name.append(*login, start, pos - start);
        ++kept;
    }
    if (kept < MIN_NAME_CHARS) return std::string(FALLBACK_PLAYER_NAME);
    return name;
}

}  // namespace ilvo
