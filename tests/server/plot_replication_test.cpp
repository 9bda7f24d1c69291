/*
 * Tests the pass that decides which plots each client holds and sends their pieces. The fixture
 * gives plot 100 to OWNER with three walls and logs Ana in at slot 0, far from every plot.
 * replicate sets the schedule count, runs replicate_plots over one tick carrying the given piece
 * changes, and then the messages queued for Ana's fake client are read back. A plot's pieces come
 * from pieces_by_owner under the account that holds the plot. Ana's known_plots records what she
 * holds.
 */
#include <gtest/gtest.h>

#include <random>
#include <variant>
#include <vector>

#include "server/replication/plot_replication.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::ServerTest;

constexpr std::int64_t OWNER = 50;
constexpr std::uint16_t PLOT = 100;

// Plot 100 is held by its owner with a few walls; Ana's client is logged in
// far from every plot until a test moves her.
class PlotReplication : public ServerTest {
protected:
    void SetUp() override {
        start();
        World& world = server_->world;
        world.plot_slots[PLOT] = PlotSlot::player(OWNER);
        // The walls are the only piece type used here, so each test can count pieces without
        // caring about their kind.
        wall_ = world.construction.piece_table.by_id.at("parede_pedra");
        for (std::uint32_t i = 0; i < 3; ++i) add_piece(i);
        human_at(0, 21, 1, 5000.0f, 5000.0f);
        ana_ = clients_.back().get();
        // Clearing plot_refresh means the pass runs only when the count is on its phase, until a
        // test sets the flag again.
        ana().plot_refresh = false;
    }

    void add_piece(std::uint32_t i) {
        // Piece ids start at 1000, so the first piece is 1000 and the second is 1001. The removal
        // test depends on these two ids.
        server_->world.construction.pieces_by_owner[OWNER].push_back(PlacedPiece{
            1000 + i, 100.0f, wall_, static_cast<std::uint8_t>(i % 40), static_cast<std::uint8_t>(i / 40), 0, 0, 50});
    }

    // Ana `distance` metres east of the plot's east edge, level with its corner.
    void stand_east_of_plot(float distance) {
        const PlotCorner& corner = server_->world.plot_corners[PLOT];
        // With z at the corner's z, the nearest edge is the east edge at corner.x + PLOT_SIDE.
        // plot_distance therefore returns exactly `distance`.
        ana().pose.x = corner.x + PLOT_SIDE + distance;
        ana().pose.z = corner.z;
    }

    void replicate(std::uint32_t count, const TickChanges& changes = {}) {
        // The pass reads its phase from this count. Counts 15 and 45 run it; 30, 44 and 46 do not
        // unless the slot asks for a refresh.
        server_->schedule.count = count;
        Tick tick;
        tick.changes = changes;
        replicate_plots(*server_, tick);
    }

    // The plot indices of the PlotPieces messages, and their piece counts.
    static std::vector<std::size_t> piece_counts(const std::vector<ServerMessage>& messages) {
        std::vector<std::size_t> counts;
        for (const ServerMessage& message : messages) {
            if (const auto* pieces = std::get_if<PlotPieces>(&message)) counts.push_back(pieces->pieces.size());
        }
        return counts;
    }

    PlayerSlot& ana() { return server_->players.slots[0]; }

    FakeClient* ana_ = nullptr;
    std::uint16_t wall_ = 0;
};

TEST_F(PlotReplication, PlotsLoadWithin250mAndUnloadBeyond270m) {
    struct Case {
        const char* what;
        bool loaded_before;
        float distance;
        bool loaded_after;
        std::size_t messages;
    };
    // Loading and unloading use different distances: a plot loads at 250 m or less and unloads
    // beyond 270 m. Between the two, whatever she held before stays as it was, as the 260 m cases
    // show both ways.
    const Case cases[] = {
        {"unloaded at 249 m: loaded", false, 249.0f, true, 1},
        {"unloaded at 260 m: stays unloaded", false, 260.0f, false, 0},
        {"loaded at 260 m: stays loaded", true, 260.0f, true, 0},
        {"loaded at 270 m: stays loaded", true, 270.0f, true, 0},
        {"loaded at 271 m: unloaded", true, 271.0f, false, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from its own held state, because the loop reuses Ana's slot across
        // cases.
        ana().known_plots.clear();
        if (c.loaded_before) ana().known_plots.insert(PLOT);
        stand_east_of_plot(c.distance);
        replicate(45);
        const std::vector<ServerMessage> messages = messages_to(*ana_);
        EXPECT_EQ(ana().known_plots.contains(PLOT), c.loaded_after) << c.what;
        EXPECT_EQ(messages.size(), c.messages) << c.what;
        if (c.loaded_after && !c.loaded_before) {
            // A plot newly loaded sends all three walls in one PlotPieces message. An unload sends
            // nothing but PlotUnloaded.
            EXPECT_EQ(piece_counts(messages), std::vector<std::size_t>{3}) << c.what;
        }
        if (!c.loaded_after && c.loaded_before) {
            EXPECT_EQ(messages, std::vector<ServerMessage>{PlotUnloaded{PLOT}}) << c.what;
        }
    }
}

TEST_F(PlotReplication, ThePassRunsAtPhase15OrForANewSlot) {
    stand_east_of_plot(10.0f);
    replicate(30);
    replicate(44);
    // She stands 10 m away, yet neither off-phase count sends anything.
    EXPECT_TRUE(messages_to(*ana_).empty());
    ana().plot_refresh = true;
    replicate(46);
    // The refresh makes the pass run at 46, off-phase, and the flag is cleared once it has run.
    EXPECT_EQ(piece_counts(messages_to(*ana_)), std::vector<std::size_t>{3});
    EXPECT_FALSE(ana().plot_refresh);
}

TEST_F(PlotReplication, APlotOf150PiecesArrivesInChunksOf64) {
    for (std::uint32_t i = 3; i < 150; ++i) add_piece(i);
    stand_east_of_plot(0.0f);
    replicate(15);
    // 150 pieces split into messages of at most 64: 64 + 64 + 22.
    EXPECT_EQ(piece_counts(messages_to(*ana_)), (std::vector<std::size_t>{64, 64, 22}));
}

TEST_F(PlotReplication, AnEmptyPlotIsHeldWithoutAMessageAndAVacantOneNotAtAll) {
    server_->world.construction.pieces_by_owner.erase(OWNER);
    stand_east_of_plot(0.0f);
    replicate(15);
    // A plot that is held but has no pieces still counts as loaded, yet sends no message.
    EXPECT_TRUE(messages_to(*ana_).empty());
    EXPECT_TRUE(ana().known_plots.contains(PLOT));

    server_->world.plot_slots[PLOT] = PlotSlot{};  // the owner left
    replicate(45);
    // Ana is still at 0 m, but a vacant plot unloads whatever the distance.
    EXPECT_EQ(messages_to(*ana_), std::vector<ServerMessage>{PlotUnloaded{PLOT}});
    EXPECT_TRUE(ana().known_plots.empty());
}

// Ana walks about a city of held and vacant plots, some of them changing
// hands: after every pass she holds what the rules give plot by plot, and
// the unloads come in plot order.
TEST_F(PlotReplication, AWalkAboutTheCityHoldsWhatThePlainRulesGive) {
    World& world = server_->world;
    // A fixed seed makes every run walk the same 200 stops. At each stop about one plot in ten
    // changes hands, and a third of those become vacant.
    std::mt19937 random(7);
    KnownPlots expected;
    for (int stop = 0; stop < 200; ++stop) {
        for (std::uint16_t plot = 0; plot < PLOT_COUNT; ++plot) {
            if (random() % 10 == 0) world.plot_slots[plot] = random() % 3 == 0 ? PlotSlot{} : PlotSlot::player(OWNER);
        }
        ana().pose.x = std::uniform_real_distribution<float>(-600.0f, 600.0f)(random);
        ana().pose.z = std::uniform_real_distribution<float>(-600.0f, 600.0f)(random);
        std::vector<ServerMessage> unloads;
        // The model unloads a held plot that is too far or vacant, and loads a free one that is
        // close enough and held. It goes through plots in index order, so the unloads it expects
        // are in plot order too.
        for (std::uint16_t plot = 0; plot < PLOT_COUNT; ++plot) {
            const float distance = plot_distance(world.plot_corners[plot], ana().pose.x, ana().pose.z);
            const bool vacant = world.plot_slots[plot].kind == PlotSlotKind::vacant;
            if (expected.contains(plot) && (distance > PLOT_UNLOAD_DISTANCE || vacant)) {
                expected.erase(plot);
                unloads.push_back(PlotUnloaded{plot});
            } else if (!expected.contains(plot) && distance <= PLOT_LOAD_DISTANCE && !vacant) {
                expected.insert(plot);
            }
        }
        replicate(15);
        std::vector<ServerMessage> sent_unloads;
        // Only unloads are compared as messages, since loading an empty plot sends nothing at all.
        for (const ServerMessage& message : messages_to(*ana_)) {
            if (std::holds_alternative<PlotUnloaded>(message)) sent_unloads.push_back(message);
        }
        ASSERT_EQ(ana().known_plots, expected) << "stop " << stop;
        ASSERT_EQ(sent_unloads, unloads) << "stop " << stop;
    }
}

TEST_F(PlotReplication, PieceChangesGoOnlyToClientsHoldingThePlot) {
    human_at(1, 22, 2, 5000.0f, 5000.0f);
    FakeClient& bia = *clients_.back();
    // Ana holds the plot without a pass, and Bia holds none, although she stands at the same spot.
    ana().known_plots.insert(PLOT);
    PlacedPiece worn = server_->world.construction.pieces_by_owner.at(OWNER)[0];
    worn.hp = 50.0f;
    TickChanges changes;
    changes.pieces_changed = {{PLOT, worn}};
    changes.pieces_removed = {{PLOT, 1001}, {PLOT + 1, 7}};

    // Count 1 is off-phase, so the only messages sent are the piece changes themselves.
    replicate(1, changes);
    const std::vector<ServerMessage> messages = messages_to(*ana_);
    ASSERT_EQ(messages.size(), 2u);
    ASSERT_EQ(piece_counts(messages), std::vector<std::size_t>{1});
    EXPECT_EQ(std::get<PlotPieces>(messages[0]).pieces[0].id, 1000u);
    // The removal for PLOT + 1 is dropped, because Ana does not hold that plot.
    EXPECT_EQ(messages[1], (ServerMessage{PieceRemoved{PLOT, 1001}}));
    EXPECT_TRUE(messages_to(bia).empty());
}

TEST(PlotDistance, IsZeroInsideAndMeasuredToTheNearestEdgeOutside) {
    const PlotCorner corner{100.0f, -40.0f};
    struct Case {
        const char* what;
        float x;
        float z;
        float distance;
    };
    const Case cases[] = {
        {"inside", 120.0f, -20.0f, 0.0f},
        {"on the corner", 100.0f, -40.0f, 0.0f},
        {"west of it", 90.0f, -20.0f, 10.0f},
        {"south of it", 120.0f, 10.0f, 10.0f},
        {"off a corner: 3-4-5", 143.0f, -44.0f, 5.0f},
    };
    // From these cases the plot spans 40 m on each axis from its corner, with edges at x = 140 and
    // z = 0. Off the corner, (143, -44) is 3 m and 4 m beyond the two edges, which gives a
    // distance of 5 m.
    for (const Case& c : cases) EXPECT_EQ(plot_distance(corner, c.x, c.z), c.distance) << c.what;
}

}  // namespace
}  // namespace ilvo
