/*
 * Checks DropReport by feeding it batches of dropped host addresses through count and then asking
 * take_line for the console line due at that moment. Each case starts with a fresh report and runs
 * its steps in time order, so counts held back at one step carry into a later line.
 */
#include "net/drop_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using std::chrono::seconds;

constexpr HostAddress FLOOD{10, 0, 0, 1};
constexpr HostAddress OTHER{10, 0, 0, 2};
constexpr HostAddress THIRD{10, 0, 0, 3};

TEST(DropReport, OneLineAtMostEveryFewSecondsNamesTheAddressThatLostTheMost) {
    struct Step {
        Duration at;
        std::vector<HostAddress> dropped;
        std::optional<std::string> line;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Every expected line ends with this shared reason.
    const std::string why = ": too many at once from one address";
    // In the third case, lines at 1s and then 6s, and drops at 7s told at 11s, fix the wait
    // between lines at five seconds; the held drops sum to 1 + 2 = 3.
    const Case cases[] = {
        {"nothing dropped, nothing said", {{seconds(0), {}, std::nullopt}, {seconds(60), {}, std::nullopt}}},
        {"one drop is told at once", {{seconds(1), {FLOOD}, "[net] dropped 1 connection from 10.0.0.1" + why}}},
        {"drops soon after a line wait for the interval, then come as one",
         {{seconds(1), {FLOOD, FLOOD}, "[net] dropped 2 connections from 10.0.0.1" + why},
          {seconds(2), {FLOOD}, std::nullopt},
          {seconds(5), {FLOOD, FLOOD}, std::nullopt},
          {seconds(6), {}, "[net] dropped 3 connections from 10.0.0.1" + why},
          {seconds(7), {FLOOD}, std::nullopt},
          {seconds(11), {}, "[net] dropped 1 connection from 10.0.0.1" + why}}},
        {"several addresses: the one that lost the most by name, the others summed",
         {{seconds(1),
           {OTHER, FLOOD, FLOOD, THIRD, FLOOD, OTHER},
           "[net] dropped 3 connections from 10.0.0.1 and 3 from 2 other addresses" + why}}},
        {"two addresses",
         {{seconds(1),
           {OTHER, FLOOD, OTHER},
           "[net] dropped 2 connections from 10.0.0.2 and 1 from 1 other address" + why}}},
    };
    for (const Case& c : cases) {
        DropReport report;
        for (const Step& step : c.steps) {
            for (const HostAddress& host : step.dropped) report.count(host);
            // Steps with nothing dropped still call take_line, which releases held counts. A
            // nullopt step must produce no line.
            EXPECT_EQ(report.take_line(step.at), step.line) << c.name << " at " << step.at.count();
        }
    }
}

}  // namespace
}  // namespace ilvo
