/*
 * Table-driven tests of the command-line parser. Each case puts a program path first and parses
 * with "tester" as the fallback name. It then compares the whole LaunchOptions against the
 * defaults, changed only where the case says. The cases pin down flags, text values, bounded
 * integers, finite floats and three-value options, including an option at the end of the line and
 * malformed input. Other tables check how the default player name is filtered from USERNAME and
 * USER, and that parse_command_line gives the options that parse_launch_options gives plus one
 * warning line per ignored argument or unreadable value.
 */
#include "main/launch_options.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ilvo {

// Failures show the options field by field.
void PrintTo(const LaunchOptions& o, std::ostream* out) {
    // Prints a present text quoted and an absent one as none, so a failure message tells an empty
    // value ("" given by an option at the end of the line) from no value at all.
    const auto text = [](const std::optional<std::string>& value) {
        return value ? fmt::format("\"{}\"", *value) : std::string("none");
    };
    // A position prints as its three coordinates in parentheses, or as none when the option never
    // set it.
    const auto vec = [](const std::optional<Vec3>& value) {
        return value ? fmt::format("({} {} {})", value->x, value->y, value->z) : std::string("none");
    };
    *out << fmt::format(
        "name \"{}\" screenshot {} connect {} open {} pos {} plot_pos {} bots {} max_players {} frames {} yaw {} "
        "pitch {} showcase_dist {} port {} windowed {} validation {} showcase {} open_inventory {} host {} "
        "test_kit {} build_mode {} auto_open_chest {} test_identity {} yaw_given {} ao_debug {} offline {}",
        o.name, text(o.screenshot), text(o.connect), text(o.open), vec(o.pos), vec(o.plot_pos), o.bots, o.max_players,
        o.frames, o.yaw, o.pitch, o.showcase_dist, o.port, o.windowed, o.validation, o.showcase, o.open_inventory,
        o.host, o.test_kit, o.build_mode, o.auto_open_chest, o.test_identity, o.yaw_given, o.ao_debug, o.offline);
}

namespace {

// Takes the arguments by value so it can put a program path in front, where argv[0] sits; the
// cases list only what follows it.
LaunchOptions parse(std::vector<std::string> args) {
    // The path is never read as an option: the warning cases show no "unknown argument" line for
    // it.
    args.insert(args.begin(), "/opt/ilvo/ilvo-world");
    return parse_launch_options(args, "tester");
}

TEST(LaunchOptions, NoArgumentsGiveTheDefaults) {
    // Parsing an empty line must equal a default LaunchOptions with only the fallback name filled
    // in; the checks below pin the defaults that later warnings quote, such as 27020 and 128.
    LaunchOptions expected;
    expected.name = "tester";
    EXPECT_EQ(parse({}), expected);
    EXPECT_EQ(expected.port, 27020);
    EXPECT_EQ(expected.max_players, 128u);
    EXPECT_EQ(expected.frames, 90u);
    EXPECT_EQ(expected.showcase_dist, 4.5f);
}

TEST(LaunchOptions, EachOptionAndItsFallbacks) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(LaunchOptions&)> expect;  // changes from the defaults
    };
    // Each case's lambda edits a fresh default, so a case whose input should change nothing has an
    // empty lambda: "--port 70000" is out of range and leaves port at 27020.
    const Case cases[] = {
        // Flags.
        {"every flag",
         {"--host", "--test-kit", "--offline", "--test-identity", "--windowed", "--validation", "--ao-debug",
          "--showcase", "--open-chest", "--open-inventory", "--build-mode"},
         [](LaunchOptions& o) {
             // Chained assignment sets each listed flag to true; the eleven command-line flags
             // above map onto these eleven fields.
             o.host = o.test_kit = o.offline = o.test_identity = o.windowed = o.validation = o.ao_debug = true;
             o.showcase = o.auto_open_chest = o.open_inventory = o.build_mode = true;
         }},
        {"a repeated flag acts again", {"--host", "--host"}, [](LaunchOptions& o) { o.host = true; }},
        {"option names are exact and case-sensitive",
         {"--HOST", "-host", "--host=1", "host", "--"},
         [](LaunchOptions&) {}},

        // Text values.
        {"--name is taken unchanged", {"--name", "Zé da Silva!"}, [](LaunchOptions& o) { o.name = "Zé da Silva!"; }},
        {"--name at the end gives an empty name", {"--name"}, [](LaunchOptions& o) { o.name = ""; }},
        {"a value option takes the next argument even when it looks like an option",
         {"--name", "--host"},
         [](LaunchOptions& o) { o.name = "--host"; }},
        {"the last --name wins", {"--name", "ana", "--name", "bia"}, [](LaunchOptions& o) { o.name = "bia"; }},
        {"--connect with host and port",
         {"--connect", "example.org:4000"},
         [](LaunchOptions& o) { o.connect = "example.org:4000"; }},
        {"--connect at the end gives the empty text", {"--connect"}, [](LaunchOptions& o) { o.connect = ""; }},
        {"--open keeps its keyword", {"--open", "kiln"}, [](LaunchOptions& o) { o.open = "kiln"; }},
        {"--screenshot switches the window on",
         {"--screenshot", "shot.png"},
         [](LaunchOptions& o) {
             // --screenshot also sets windowed, so a screenshot run gets a window without
             // --windowed being given.
             o.screenshot = "shot.png";
             o.windowed = true;
         }},
        {"--screenshot at the end gives an empty path and still a window",
         {"--screenshot"},
         [](LaunchOptions& o) {
             // The screenshot path is present but empty, not absent, and the window is still
             // switched on.
             o.screenshot = "";
             o.windowed = true;
         }},

        // Integers.
        {"--port within range", {"--port", "40000"}, [](LaunchOptions& o) { o.port = 40000; }},
        {"--port with a plus sign", {"--port", "+8000"}, [](LaunchOptions& o) { o.port = 8000; }},
        {"--port too large", {"--port", "70000"}, [](LaunchOptions&) {}},
        {"--port negative", {"--port", "-5"}, [](LaunchOptions&) {}},
        {"--port with two plus signs", {"--port", "++80"}, [](LaunchOptions&) {}},
        {"--port as a lone sign", {"--port", "+"}, [](LaunchOptions&) {}},
        {"--port with a space", {"--port", " 80"}, [](LaunchOptions&) {}},
        {"a malformed --port falls back, not to the earlier value",
         {"--port", "8000", "--port", "x"},
         [](LaunchOptions&) {}},
        {"--bots", {"--bots", "12"}, [](LaunchOptions& o) { o.bots = 12; }},
        {"--bots at the 64-bit limit",
         {"--bots", "18446744073709551615"},
         [](LaunchOptions& o) { o.bots = 18446744073709551615u; }},
        {"--bots past the 64-bit limit", {"--bots", "18446744073709551616"}, [](LaunchOptions&) {}},
        {"--max-players followed by a letter", {"--max-players", "a"}, [](LaunchOptions&) {}},
        {"--max-players", {"--max-players", "7"}, [](LaunchOptions& o) { o.max_players = 7; }},
        {"--frames", {"--frames", "0"}, [](LaunchOptions& o) { o.frames = 0; }},
        {"--frames as the last argument", {"--frames", "3", "--frames"}, [](LaunchOptions&) {}},
        {"--frames with a fraction", {"--frames", "1.5"}, [](LaunchOptions&) {}},

        // Floats.
        {"--yaw sets the angle and yaw_given",
         {"--yaw", "-90.5"},
         [](LaunchOptions& o) {
             // yaw_given follows the option, not the value: the next two cases set it with an
             // unreadable or missing angle, leaving yaw at 0.
             o.yaw = -90.5f;
             o.yaw_given = true;
         }},
        {"--yaw followed by a word", {"--yaw", "left"}, [](LaunchOptions& o) { o.yaw_given = true; }},
        {"--yaw at the end", {"--yaw"}, [](LaunchOptions& o) { o.yaw_given = true; }},
        {"--pitch with an exponent and a plus sign", {"--pitch", "+1.5e1"}, [](LaunchOptions& o) { o.pitch = 15.0f; }},
        {"--pitch nan is malformed", {"--pitch", "nan"}, [](LaunchOptions&) {}},
        {"--pitch inf is malformed", {"--pitch", "inf"}, [](LaunchOptions&) {}},
        {"--pitch -infinity is malformed", {"--pitch", "-infinity"}, [](LaunchOptions&) {}},
        {"--pitch beyond float range is malformed", {"--pitch", "1e999"}, [](LaunchOptions&) {}},
        {"--showcase-dist", {"--showcase-dist", "2.25"}, [](LaunchOptions& o) { o.showcase_dist = 2.25f; }},
        {"--showcase-dist followed by a word falls to 0, not to 4.5",
         {"--showcase-dist", "far"},
         [](LaunchOptions& o) { o.showcase_dist = 0.0f; }},

        // Three-value options.
        {"--pos",
         {"--pos", "1", "-2.5", "3e2"},
         [](LaunchOptions& o) {
             // "3e2" reads as 300, so coordinates accept exponents as --pitch does.
             o.pos = Vec3{1.0f, -2.5f, 300.0f};
         }},
        {"--pos with a malformed number",
         {"--pos", "1", "x", "inf"},
         [](LaunchOptions& o) {
             // A malformed coordinate becomes 0 while the others keep their values, and pos is
             // still set; "inf" counts as malformed here too.
             o.pos = Vec3{1.0f, 0.0f, 0.0f};
         }},
        {"--pos with only two numbers at the end is passed over with them", {"--pos", "1", "2"}, [](LaunchOptions&) {}},
        {"--pos short of values: the following arguments are scanned as options",
         {"--host", "--pos", "--offline"},
         [](LaunchOptions& o) { o.host = o.offline = true; }},
        {"--pos takes any three arguments, options included",
         {"--pos", "1", "2", "--host"},
         [](LaunchOptions& o) {
             // "--host" is taken as the third coordinate, read as malformed and so 0; it does not
             // set the host flag.
             o.pos = Vec3{1.0f, 2.0f, 0.0f};
         }},
        {"scanning goes on after --pos",
         {"--pos", "1", "2", "3", "--port", "9"},
         [](LaunchOptions& o) {
             // Only three values are consumed, so scanning resumes at --port, which takes "9".
             o.pos = Vec3{1.0f, 2.0f, 3.0f};
             o.port = 9;
         }},
        {"--plot-pos",
         {"--plot-pos", "4", "5", "6"},
         [](LaunchOptions& o) {
             o.plot_pos = Vec3{4.0f, 5.0f, 6.0f};
         }},
        {"unrecognised arguments between options",
         {"stray", "--bots", "2", "42", "--windowed"},
         [](LaunchOptions& o) {
             // "stray" and the "42" after "--bots 2" are passed over; --bots takes one value and
             // the scan carries on to --windowed.
             o.bots = 2;
             o.windowed = true;
         }},
    };
    // Every case starts from new defaults with the fallback name, and its what text labels a
    // failing comparison.
    for (const Case& c : cases) {
        LaunchOptions expected;
        expected.name = "tester";
        c.expect(expected);
        EXPECT_EQ(parse(c.args), expected) << c.what;
    }
}

// default_player_name takes USERNAME and USER as optionals so that an unset variable and one set
// to "" can both be tested.
TEST(LaunchOptions, DefaultNameFromUsernameElseUser) {
    struct Case {
        const char* what;
        std::optional<std::string> username;
        std::optional<std::string> user;
        std::string name;
    };
    // Stands for a variable that is not set at all, as opposed to the "" case below.
    const std::optional<std::string> unset;
    // Rules shown here: letters and digits of any script and underscores are kept, other
    // characters dropped; fewer than three kept gives "jogador"; the cap of sixteen applies after
    // filtering; invalid UTF-8 gives the fallback; a set USERNAME is used even when it filters to
    // too little.
    const Case cases[] = {
        {"both unset", unset, unset, "jogador"},
        {"empty", "", unset, "jogador"},
        {"two letters", "ab", unset, "jogador"},
        {"three letters", "abc", unset, "abc"},
        {"space and hyphen dropped, accents kept", "José Silva-2", unset, "JoséSilva2"},
        {"underscores kept", "a_b", unset, "a_b"},
        {"too few once filtered", "a.b", unset, "jogador"},
        {"twenty letters keep their first sixteen", "abcdefghijklmnopqrst", unset, "abcdefghijklmnop"},
        {"sixteen counted after filtering", "a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-q-r", unset, "abcdefghijklmnop"},
        {"letters of other scripts", "李小龍", unset, "李小龍"},
        {"digits of other scripts", "ana\u0661\u0662", unset, "ana\u0661\u0662"},
        {"emoji dropped", "x\U0001F600y\U0001F600z", unset, "xyz"},
        {"not valid UTF-8", "jo\xe3ozinho", unset, "jogador"},
        {"USERNAME unset: USER, as Linux sets it", unset, "maria.silva", "mariasilva"},
        {"USER filtered as USERNAME is", unset, "ab", "jogador"},
        {"USERNAME set wins over USER", "ana", "maria", "ana"},
        {"a USERNAME too short to use still wins", "ab", "maria", "jogador"},
    };
    // A short or empty result never falls through to USER once USERNAME is set, as the last case
    // shows.
    for (const Case& c : cases) EXPECT_EQ(default_player_name(c.username, c.user), c.name) << c.what;
}

// The options still fall back as before; each argument passed over, and each
// value that could not be read, is named by one warning line.
TEST(LaunchOptions, WhatIsIgnoredIsNamedInAWarning) {
    // Each case lists the exact warning lines in order; an empty list means the arguments must
    // produce none.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> warnings;
    };
    // Order shown below: an unreadable --bots warns before its missing --host, and each
    // server-only option is named once, in the order first seen, however often it repeats.
    const Case cases[] = {
        {"known options and good values warn of nothing",
         {"--host", "--port", "+8000", "--yaw", "-90.5", "--pos", "1", "2", "3", "--name", "ana"},
         {}},
        {"a misspelt option", {"--hots"}, {"Warning: ignoring unknown argument \"--hots\""}},
        {"a value no option took", {"--host", "--bots", "2", "42"}, {"Warning: ignoring unknown argument \"42\""}},
        {"a port out of range", {"--port", "70000"}, {"Warning: cannot read --port \"70000\", using 27020"}},
        {"a count that is a letter",
         {"--host", "--max-players", "a"},
         {"Warning: cannot read --max-players \"a\", using 128"}},
        {"a number option at the end of the line", {"--frames"}, {"Warning: --frames has no value"}},
        {"a text option at the end of the line", {"--name"}, {"Warning: --name has no value"}},
        {"a float that is a word", {"--yaw", "left"}, {"Warning: cannot read --yaw \"left\", using 0"}},
        {"an infinite float", {"--pitch", "inf"}, {"Warning: cannot read --pitch \"inf\", using 0"}},
        {"one malformed number of three", {"--pos", "1", "x", "3"}, {"Warning: cannot read --pos \"x\", using 0"}},
        {"--pos short of numbers, and the numbers passed over",
         {"--pos", "1", "2"},
         {"Warning: ignoring --pos: it needs three numbers", "Warning: ignoring unknown argument \"1\"",
          "Warning: ignoring unknown argument \"2\""}},

        // Options that only the embedded server reads.
        {"the server's options with --host", {"--bots", "3", "--max-players", "4", "--test-kit", "--host"}, {}},
        {"the server's options without --host, each named once in order",
         {"--test-kit", "--bots", "3", "--test-kit", "--max-players", "4", "--bots", "5"},
         {"Warning: ignoring --test-kit: it needs --host", "Warning: ignoring --bots: it needs --host",
          "Warning: ignoring --max-players: it needs --host"}},
        {"--bots with --connect and no --host",
         {"--connect", "example.org", "--bots", "3"},
         {"Warning: ignoring --bots: it needs --host"}},
        {"an unreadable --bots without --host",
         {"--bots", "x"},
         {"Warning: cannot read --bots \"x\", using 0", "Warning: ignoring --bots: it needs --host"}},
        {"a server option as another option's value is no option", {"--name", "--bots"}, {}},
    };
    // The same arguments go through both entry points, so warnings can be checked next to the
    // options they accompany.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Same program path as parse() adds, so both parsers see identical input.
        args.insert(args.begin(), "/opt/ilvo/ilvo-world");
        const CommandLine line = parse_command_line(args, "tester");
        EXPECT_EQ(line.warnings, c.warnings) << c.what;
        // Warnings report what was ignored without changing it: the options must match
        // parse_launch_options case for case.
        EXPECT_EQ(line.options, parse(c.args)) << c.what << ": the warnings change no option";
    }
}

}  // namespace
}  // namespace ilvo
