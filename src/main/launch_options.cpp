#include "main/launch_options.h"

#include "common/decimal_text.h"
#include "common/utf8_text.h"
#include "protocol/player_name.h"

#include <cmath>

namespace ilvo {
namespace {

// Decimal digits with at most one leading '+'; anything else, or a value the
// type cannot hold, gives the fallback.
template <class Int>
Int integer_or(std::string_view text, Int fallback) {
    return parse_decimal<Int>(text).value_or(fallback);
}

// A finite decimal float; "nan", "inf" and every other malformed text give 0.
float float_or_zero(std::string_view text) {
    const std::optional<float> value = parse_float(text);
    if (!value || !std::isfinite(*value)) return 0.0f;
    return *value;
}

// Walks the arguments; a value option that ends the line sees the empty text.
class ArgumentCursor {
public:
    explicit ArgumentCursor(std::span<const std::string> args) : args_(args) {}

    bool done() const { return index_ >= args_.size(); }
    const std::string& current() const { return args_[index_]; }
    void advance(std::size_t count = 1) { index_ += count; }

    // The argument after the current one, consumed; empty at the end of the line.
    std::string take_value() {
        advance();
        if (done()) return {};
        return args_[index_];
    }

    // The three arguments after the current one as floats, consumed; none
    // (and nothing consumed) when fewer than three follow.
    std::optional<Vec3> take_vec3() {
        if (args_.size() - index_ < 4) return std::nullopt;
        const Vec3 value{float_or_zero(args_[index_ + 1]), float_or_zero(args_[index_ + 2]),
                         float_or_zero(args_[index_ + 3])};
        advance(3);
        return value;
    }

private:
    std::span<const std::string> args_;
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
        options.port = integer_or(cursor.take_value(), DEFAULT_PORT);
    } else if (arg == "--bots") {
        options.bots = integer_or<std::uint64_t>(cursor.take_value(), 0);
    } else if (arg == "--max-players") {
        options.max_players = integer_or(cursor.take_value(), DEFAULT_MAX_PLAYERS);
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
        options.frames = integer_or(cursor.take_value(), DEFAULT_SCREENSHOT_FRAME);
    } else if (arg == "--pos") {
        const std::optional<Vec3> pos = cursor.take_vec3();
        if (pos) options.pos = pos;
    } else if (arg == "--yaw") {
        options.yaw = float_or_zero(cursor.take_value());
        options.yaw_given = true;
    } else if (arg == "--pitch") {
        options.pitch = float_or_zero(cursor.take_value());
    } else if (arg == "--plot-pos") {
        const std::optional<Vec3> offset = cursor.take_vec3();
        if (offset) options.plot_pos = offset;
    } else if (arg == "--showcase") {
        options.showcase = true;
    } else if (arg == "--showcase-dist") {
        options.showcase_dist = float_or_zero(cursor.take_value());
    } else if (arg == "--open") {
        options.open = cursor.take_value();
    } else if (arg == "--open-chest") {
        options.auto_open_chest = true;
    } else if (arg == "--open-inventory") {
        options.open_inventory = true;
    } else if (arg == "--build-mode") {
        options.build_mode = true;
    }
}

}  // namespace

LaunchOptions parse_launch_options(std::span<const std::string> args, std::string default_name) {
    LaunchOptions options;
    options.name = std::move(default_name);
    for (ArgumentCursor cursor(args); !cursor.done(); cursor.advance()) apply_option(options, cursor);
    if (options.screenshot) options.windowed = true;
    return options;
}

std::string default_player_name(const std::optional<std::string>& username) {
    if (!username || !is_valid_utf8(*username)) return std::string(FALLBACK_PLAYER_NAME);
    std::string name;
    int kept = 0;
    for (std::size_t pos = 0; pos < username->size() && kept < MAX_NAME_CHARS;) {
        const std::size_t start = pos;
        const char32_t c = next_code_point_lossy(*username, pos);
        if (c != U'_' && !is_letter_or_digit(c)) continue;
        name.append(*username, start, pos - start);
        ++kept;
    }
    if (kept < MIN_NAME_CHARS) return std::string(FALLBACK_PLAYER_NAME);
    return name;
}

}  // namespace ilvo
