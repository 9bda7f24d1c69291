/*
 * Checks LinkFigures, which turns counted bytes and ENet's running packet counts into
 * ConnectionStats. Byte rates come from the counts of each closed window. Loss comes from the
 * change in sent and lost packets between advances. The first stats field is the value passed to
 * stats, given back unchanged.
 */
#include "net/link_figures.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

using std::chrono::milliseconds;

TEST(LinkFigures, RatesAreMeasuredOverWholeWindows) {
    LinkFigures figures(milliseconds(0));
    figures.count_sent(1000);
    figures.count_received(500);
    // At 999 ms no window has closed, so every rate reads zero.
    figures.advance(milliseconds(999), 0, 0);
    EXPECT_EQ(figures.stats(0.02), (ConnectionStats{0.02, 0.0, 0.0, 0.0})) << "no window closed yet";
    figures.count_sent(1000);
    figures.advance(milliseconds(2000), 0, 0);
    // The window closing at 2000 ms covers both seconds: 2000 bytes sent and 500 received become
    // 1000 and 250 per second.
    EXPECT_EQ(figures.stats(0.02), (ConnectionStats{0.02, 0.0, 1000.0, 250.0}));
    // The next window starts empty.
    figures.advance(milliseconds(3000), 0, 0);
    EXPECT_EQ(figures.stats(0.02), (ConnectionStats{0.02, 0.0, 0.0, 0.0}));
}

TEST(LinkFigures, LossIsTheShareOfPacketsLostInTheWindow) {
    struct Case {
        const char* name;
        std::uint32_t sent_before, lost_before, sent_now, lost_now;
        double loss;
    };
    // Loss is lost over sent between the two advances: 10 of 40 gives 0.25. When the counts fall,
    // as from 400 to 20, the new counts are used as they are, 5 of 20. Nine lost against two sent
    // is capped at 1.0.
    const Case cases[] = {
        {"nothing sent", 10, 2, 10, 2, 0.0},
        {"a quarter lost", 10, 2, 50, 12, 0.25},
        {"none lost", 10, 2, 30, 2, 0.0},
        {"ENet restarted its counts", 400, 40, 20, 5, 0.25},
        {"more resends than sends", 10, 0, 12, 9, 1.0},
    };
    for (const Case& c : cases) {
        LinkFigures figures(milliseconds(0));
        figures.advance(milliseconds(1000), c.sent_before, c.lost_before);
        figures.advance(milliseconds(2000), c.sent_now, c.lost_now);
        EXPECT_DOUBLE_EQ(figures.stats(0.0).packet_loss, c.loss) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
