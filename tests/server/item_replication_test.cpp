/*
 * Tests how ground items reach clients. replicate_ground_items sends WorldItemAdded or
 * WorldItemRemoved at once for a tick's changed and removed items, to clients within 120 m or
 * already holding them. On pass ticks it also rescans each client's 120 m and brings known_items
 * up to date. Fixture tests run on ServerTest's server with fake clients whose messages are read
 * back, and two randomised tests check every message against a plain model and a brute-force scan.
 * A login test follows an item off the ground and back with its owner's plot, and unit tests pin
 * down KnownItems, ItemCells and GroundItemGrid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "login_fixture.h"
#include "server/replication/item_cells.h"
#include "server/replication/item_grid.h"
#include "server/replication/item_replication.h"
#include "server/replication/known_items.h"
#include "server_fixture.h"
#include "session/requests.h"

namespace ilvo {
namespace {

using test::key_of;
using test::ServerTest;

// Ana stands at the origin, Bia 1000 m east; the ground starts empty.
class ItemReplication : public ServerTest {
protected:
    // Clearing ground_items after start() leaves the ground empty, so the only items are the ones
    // put_item adds. Ana takes slot 0 and Bia slot 1, and at 1000 m Bia is out of reach of
    // anything near Ana.
    void SetUp() override {
        start();
        server_->world.ground_items.clear();
        human_at(0, 21, 1, 0.0f, 0.0f);
        ana_ = clients_.back().get();
        human_at(1, 22, 2, 1000.0f, 0.0f);
        bia_ = clients_.back().get();
    }

    // Ids run 100, 101 and so on, so each call adds a new item. The tests measure distance in x
    // and z only, so y = 0.5 never matters.
    std::uint32_t put_item(float x, float z, std::uint32_t qty = 5) {
        WorldItem item;
        item.id = next_id_;
        item.item = 0;
        item.qty = qty;
        item.quality = 50;
        item.position = Vec3{x, 0.5f, z};
        server_->world.ground_items[next_id_] = item;
        return next_id_++;
    }

    // Builds the message for the item as it lies now, so after a quantity change it expects the
    // new quantity.
    WorldItemAdded added(std::uint32_t id) const {
        const WorldItem& item = server_->world.ground_items.at(id);
        return WorldItemAdded{id, item.item, item.qty, item.quality, item.position.x, item.position.y, item.position.z};
    }

    // Sets the tick number first, because that number decides whether the full pass runs. In these
    // tests 0, 30 and 60 are pass ticks and 1, 29 and 31 are not. Changes are sent on any tick.
    void replicate(std::uint32_t count, const TickChanges& changes = {}) {
        server_->schedule.count = count;
        Tick tick;
        tick.changes = changes;
        replicate_ground_items(*server_, tick);
    }

    PlayerSlot& ana() { return server_->players.slots[0]; }

    FakeClient* ana_ = nullptr;
    FakeClient* bia_ = nullptr;
    std::uint32_t next_id_ = 100;
};

TEST_F(ItemReplication, ANewItemGoesAtOnceToClientsWithin120m) {
    const std::uint32_t at_100 = put_item(100.0f, 0.0f);
    const std::uint32_t at_120 = put_item(72.0f, 96.0f);  // exactly 120 m: 72² + 96² = 14400
    const std::uint32_t at_130 = put_item(0.0f, -130.0f);
    TickChanges dropped;
    dropped.items_changed = {at_100, at_120, at_130};

    // Tick 1 is no pass, so these messages come from the changes alone. They are the items at 100
    // m and exactly 120 m, in listed order; the item at 130 m is left out, so the bound is
    // inclusive.
    replicate(1, dropped);
    EXPECT_EQ(messages_to(*ana_), (std::vector<ServerMessage>{added(at_100), added(at_120)}));
    EXPECT_TRUE(messages_to(*bia_).empty());

    // At this pass the rescan finds the same two items Ana already holds, so it sends nothing.
    replicate(30);
    EXPECT_TRUE(messages_to(*ana_).empty()) << "the pass sends neither the known items nor the one at 130 m";
    EXPECT_EQ(ana().known_items.size(), 2u);
}

TEST_F(ItemReplication, PickingUpGoesOnlyToClientsThatHoldTheItem) {
    const std::uint32_t item = put_item(10.0f, 10.0f, 5);
    replicate(30);
    ASSERT_EQ(messages_to(*ana_), std::vector<ServerMessage>{added(item)});
    // Ana walks off; without a pass since, she still holds the item.
    ana().pose.x = 500.0f;

    // A partial pickup is reported as a change. It reaches Ana, now about 490 m off, because she
    // holds the item; Bia never held it and hears nothing.
    server_->world.ground_items.at(item).qty = 2;
    TickChanges partly;
    partly.items_changed = {item};
    replicate(31, partly);
    EXPECT_EQ(messages_to(*ana_), std::vector<ServerMessage>{added(item)}) << "with the quantity left, 2";
    EXPECT_TRUE(messages_to(*bia_).empty());

    // A full pickup leaves the ground and is listed in items_removed. That sends WorldItemRemoved
    // to holders and drops the id from known_items.
    server_->world.ground_items.erase(item);
    TickChanges fully;
    fully.items_removed = {item};
    replicate(32, fully);
    EXPECT_EQ(messages_to(*ana_), std::vector<ServerMessage>{WorldItemRemoved{item}});
    EXPECT_TRUE(messages_to(*bia_).empty());
    EXPECT_TRUE(ana().known_items.empty());
}

TEST_F(ItemReplication, AClientWalkingAwayIsToldAtTheNextPass) {
    const std::uint32_t near = put_item(50.0f, 0.0f);
    const std::uint32_t far = put_item(300.0f, 0.0f);
    replicate(30);
    ASSERT_EQ(messages_to(*ana_), std::vector<ServerMessage>{added(near)});

    ana().pose.x = 250.0f;  // 200 m from the first item, 50 m from the second
    replicate(31);
    EXPECT_TRUE(messages_to(*ana_).empty()) << "between passes nothing is recomputed";
    // At pass 60 the rescan around x = 250 adds the item at 300 and removes the one at 50, with
    // the addition first.
    replicate(60);
    EXPECT_EQ(messages_to(*ana_), (std::vector<ServerMessage>{added(far), WorldItemRemoved{near}}));
    EXPECT_EQ(ana().known_items.size(), 1u);
    EXPECT_TRUE(ana().known_items.contains(far));
}

TEST_F(ItemReplication, AJoiningClientGetsTheGroundAtTheNextPhase) {
    const std::uint32_t item = put_item(5.0f, 5.0f);
    // Tick 29 is no pass and the item was never reported as a change, so nothing is sent. The
    // first pass at 30 brings Ana the ground.
    replicate(29);
    EXPECT_TRUE(messages_to(*ana_).empty());
    replicate(30);
    EXPECT_EQ(messages_to(*ana_), std::vector<ServerMessage>{added(item)});
}

// Whatever the walk and the drops and pickups between passes, after each
// pass the client holds exactly the items a plain scan finds within 120 m.
TEST_F(ItemReplication, AfterEveryPassTheClientHoldsWhatAPlainScanFinds) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
    std::uniform_real_distribution<float> step(-60.0f, 60.0f);
    // Places 400 items within 400 m on each axis. Seed 11 makes every run see the same ground.
    for (int i = 0; i < 400; ++i) put_item(coordinate(random), coordinate(random));
    std::set<std::uint32_t> client_view;
    for (std::uint32_t count = 1; count <= 600; ++count) {
        TickChanges changes;
        // Every 7th tick drops a new item and every 5th picks one up, the (count % 50)th in id
        // order. On tick 35 both happen.
        if (count % 7 == 0) changes.items_changed.push_back(put_item(coordinate(random), coordinate(random)));
        if (count % 5 == 0) {
            const std::uint32_t picked = std::next(server_->world.ground_items.begin(), count % 50)->first;
            server_->world.ground_items.erase(picked);
            changes.items_removed.push_back(picked);
        }
        // On every 30th tick, which is a pass tick, Ana steps up to 60 m per axis before
        // replication, so the pass must follow her. The clamp keeps her within the items' area.
        if (count % 30 == 0) {
            ana().pose.x = std::clamp(ana().pose.x + step(random), -400.0f, 400.0f);
            ana().pose.z = std::clamp(ana().pose.z + step(random), -400.0f, 400.0f);
        }
        replicate(count, changes);
        // The view is rebuilt only from the messages Ana receives.
        for (const ServerMessage& message : messages_to(*ana_)) {
            if (const auto* added = std::get_if<WorldItemAdded>(&message)) client_view.insert(added->id);
            if (const auto* removed = std::get_if<WorldItemRemoved>(&message)) client_view.erase(removed->id);
        }
        // Checks on pass ticks only: the view must then equal a scan of every item within 120 m
        // (14400 = 120²).
        if (count % 30 != 0) continue;
        std::set<std::uint32_t> plain;
        for (const auto& [id, item] : server_->world.ground_items) {
            const float dx = item.position.x - ana().pose.x;
            const float dz = item.position.z - ana().pose.z;
            if (dx * dx + dz * dz <= 14400.0f) plain.insert(id);
        }
        ASSERT_EQ(client_view, plain) << "tick " << count;
        ASSERT_EQ(ana().known_items.size(), plain.size()) << "tick " << count;
    }
}

// Whatever the drops, pickups, items taken and put back elsewhere, and
// clients walking off from what they hold, every client is told in every tick
// what a plain model tells it: between passes the same messages in the same
// order; at a pass, the same items added and removed.
TEST_F(ItemReplication, EveryClientIsToldWhatAPlainModelTellsIt) {
    std::mt19937 random(21);
    // Beyond the city's edge too, where cells are shared.
    std::uniform_real_distribution<float> coordinate(-900.0f, 900.0f);
    std::uniform_real_distribution<float> nearby(-150.0f, 150.0f);
    std::uniform_real_distribution<float> step(-12.0f, 12.0f);
    std::uniform_int_distribution<int> any_op(0, 5);
    std::vector<FakeClient*> clients = {ana_, bia_};
    // Adds four more clients in slots 2 to 5 at random spots within 450 m per axis, so six clients
    // share the ground.
    for (std::uint16_t slot = 2; slot < 6; ++slot) {
        human_at(slot, 21 + slot, 1 + slot, coordinate(random) / 2.0f, coordinate(random) / 2.0f);
        clients.push_back(clients_.back().get());
    }
    std::vector<std::set<std::uint32_t>> views(clients.size());
    std::map<std::uint32_t, WorldItem> taken;  // off the ground, to come back elsewhere
    const auto slot_of = [&](std::size_t client) -> PlayerSlot& { return server_->players.slots[client]; };
    // Returns a random id among the items on the ground.
    const auto any_on_ground = [&] {
        std::uniform_int_distribution<std::size_t> index(0, server_->world.ground_items.size() - 1);
        return std::next(server_->world.ground_items.begin(), static_cast<std::ptrdiff_t>(index(random)))->first;
    };
    // Picks a spot within 150 m per axis of a random client, so a new or returned item can land
    // inside or outside that client's 120 m.
    const auto near_a_client = [&] {
        const PlayerSlot& slot = slot_of(std::uniform_int_distribution<std::size_t>(0, clients.size() - 1)(random));
        return std::pair(slot.pose.x + nearby(random), slot.pose.z + nearby(random));
    };
    for (int i = 0; i < 300; ++i) put_item(coordinate(random) / 2.0f, coordinate(random) / 2.0f);

    // Tick 0 is a multiple of ITEM_PASS_PERIOD, so every client's view starts from a full scan.
    for (std::uint32_t count = 0; count <= 330; ++count) {
        TickChanges changes;
        // Each tick runs four random operations. 0 drops a new item; 1 picks one up; 2 takes one
        // off to return later; 3 lowers a quantity as a partial pickup; 4 puts a taken item back.
        // 5, or 4 while nothing is taken, moves every client up to 48 m per axis.
        for (int change = 0; change < 4; ++change) {
            const int op = any_op(random);
            if (op == 0) {
                const auto [x, z] = near_a_client();
                changes.items_changed.push_back(put_item(x, z));
            } else if (op == 1 || op == 2) {
                const std::uint32_t id = any_on_ground();
                if (op == 2) taken[id] = server_->world.ground_items.at(id);
                server_->world.ground_items.erase(id);
                changes.items_removed.push_back(id);
            } else if (op == 3) {
                const std::uint32_t id = any_on_ground();
                server_->world.ground_items.at(id).qty -= 1;
                changes.items_changed.push_back(id);
            } else if (op == 4 && !taken.empty()) {
                // Back on the ground elsewhere, now or in the same tick it left.
                const auto back = std::next(taken.begin(), static_cast<std::ptrdiff_t>(taken.size() / 2));
                WorldItem item = back->second;
                const auto [x, z] = near_a_client();
                item.position = Vec3{x, 0.5f, z};
                server_->world.ground_items[back->first] = item;
                changes.items_changed.push_back(back->first);
                taken.erase(back);
            } else {
                for (std::size_t client = 0; client < clients.size(); ++client) {
                    slot_of(client).pose.x += step(random) * 4.0f;
                    slot_of(client).pose.z += step(random) * 4.0f;
                }
            }
        }
        replicate(count, changes);

        for (std::size_t client = 0; client < clients.size(); ++client) {
            std::set<std::uint32_t>& view = views[client];
            const PlayerSlot& slot = slot_of(client);
            const auto near = [&](const WorldItem& item) {
                const float dx = item.position.x - slot.pose.x;
                const float dz = item.position.z - slot.pose.z;
                return dx * dx + dz * dz <= 14400.0f;
            };
            std::vector<ServerMessage> expected;
            // The model handles removals first and sends WorldItemRemoved only to clients that
            // held the item. So an item taken and put back in one tick is first removed, then
            // added where it now lies.
            for (const std::uint32_t id : changes.items_removed) {
                if (view.erase(id) == 1) expected.push_back(WorldItemRemoved{id});
            }
            // A changed item is told to clients within 120 m and to any client holding it, however
            // far. If it was also picked up in the same tick it is gone and skipped. An id listed
            // twice, say dropped and then lowered, expects two WorldItemAdded.
            for (const std::uint32_t id : changes.items_changed) {
                const auto item = server_->world.ground_items.find(id);
                if (item == server_->world.ground_items.end()) continue;
                if (!near(item->second) && !view.contains(id)) continue;
                expected.push_back(added(id));
                view.insert(id);
            }
            const std::vector<ServerMessage> told = messages_to(*clients[client]);
            // The change messages must come first and in order. Whatever follows belongs to the
            // pass and is compared as sets, since a pass's order is not checked.
            ASSERT_GE(told.size(), expected.size()) << "tick " << count << ", client " << client;
            ASSERT_EQ(std::vector(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
                << "tick " << count << ", client " << client;
            std::set<std::uint32_t> pass_added;
            std::set<std::uint32_t> pass_removed;
            for (std::size_t m = expected.size(); m < told.size(); ++m) {
                if (const auto* item = std::get_if<WorldItemAdded>(&told[m])) pass_added.insert(item->id);
                if (const auto* item = std::get_if<WorldItemRemoved>(&told[m])) pass_removed.insert(item->id);
            }
            std::set<std::uint32_t> should_add;
            std::set<std::uint32_t> should_remove;
            // At a pass the client should gain what the scan finds that it lacks and lose what it
            // holds beyond 120 m. Off a pass both sets stay empty, so any extra message fails the
            // check.
            if (count % ITEM_PASS_PERIOD == 0) {
                std::set<std::uint32_t> plain;
                for (const auto& [id, item] : server_->world.ground_items) {
                    if (near(item)) plain.insert(id);
                }
                std::ranges::set_difference(plain, view, std::inserter(should_add, should_add.end()));
                std::ranges::set_difference(view, plain, std::inserter(should_remove, should_remove.end()));
                view = plain;
            }
            ASSERT_EQ(pass_added, should_add) << "tick " << count << ", client " << client;
            ASSERT_EQ(pass_removed, should_remove) << "tick " << count << ", client " << client;
            // After the tick, known_items must hold exactly as many ids as the model's view.
            ASSERT_EQ(slot.known_items.size(), view.size()) << "tick " << count << ", client " << client;
        }
    }
}

// Ana drops an item on her plot with Bia beside her. When Ana leaves, the
// item is stored with her plot; when she comes back to it, so does the item.
class ItemsOfADepartingPlayer : public test::LoginTest {
protected:
    // The ground-item messages among the client's reliable messages from
    // `from` on.
    std::vector<ServerMessage> item_messages(const test::TestSession& client, std::size_t from) const {
        // Decodes each message from index `from` on with the server's piece table and keeps only
        // the ground-item ones.
        std::vector<ServerMessage> found;
        for (std::size_t i = from; i < client.received().size(); ++i) {
            ServerMessage message =
                decode_server_message(client.received()[i], server_->world.construction.piece_table);
            if (std::holds_alternative<WorldItemAdded>(message) || std::holds_alternative<WorldItemRemoved>(message)) {
                found.push_back(std::move(message));
            }
        }
        return found;
    }
};

TEST_F(ItemsOfADepartingPlayer, LeaveTheGroundInTheTickSheLeavesAndComeBackWhenSheReturns) {
    Server& server = start();
    const auto ana = session(1, "Ana", key_of(1));
    const auto bia = session(2, "Bia", key_of(2));
    ASSERT_TRUE(settle(*ana));
    ASSERT_TRUE(settle(*bia));
    PlayerSlot& ana_slot = server.players.slots[server.players.logged_in.at(1)];
    const std::int64_t account = ana_slot.account.value();
    const std::optional<std::uint16_t> plot = find_occupant_slot(server.world.plot_slots, PlotSlot::player(account));
    ASSERT_TRUE(plot.has_value());
    // Puts Bia 3 m from Ana, well within 120 m, so she is told of the drop.
    server.players.slots[server.players.logged_in.at(2)].pose = ana_slot.pose;
    server.players.slots[server.players.logged_in.at(2)].pose.x += 3.0f;
    ana_slot.inventory[0] = ItemStack{.item = 0, .qty = 4, .uses = 0, .quality = 60};

    // Ana's frame sends the drop request, the tick handles it, and Bia's frame reads the result,
    // so Bia's messages are read only after all three.
    send_drop_stack(ana->state(), 0);
    ASSERT_TRUE(ana->frame().ok());
    std::size_t bia_read = bia->received().size();
    tick();
    ASSERT_TRUE(bia->frame().ok());
    const std::vector<ServerMessage> dropped = item_messages(*bia, bia_read);
    ASSERT_EQ(dropped.size(), 1u);
    const WorldItemAdded added = std::get<WorldItemAdded>(dropped.front());
    ASSERT_EQ(server.world.ground_items.at(added.id).owner, std::optional(account)) << "the item lies on her plot";

    bia_read = bia->received().size();
    // Closes Ana's connection. The next tick handles her departure, and the item leaves the ground
    // with her.
    ana->state().connection->disconnect();
    tick();
    ASSERT_TRUE(bia->frame().ok());
    EXPECT_EQ(item_messages(*bia, bia_read), std::vector<ServerMessage>{WorldItemRemoved{added.id}})
        << "in the tick that handles the departure";
    EXPECT_FALSE(server.world.ground_items.contains(added.id));

    // Every other plot is held, so Ana comes back to the one she left, beside Bia.
    for (std::uint16_t other = 0; other < PLOT_COUNT; ++other) {
        // Gives every vacant plot except Ana's to a made-up account, account + 1000, so hers is
        // the only one free.
        PlotSlot& holder = server.world.plot_slots[other];
        if (other != *plot && holder.kind == PlotSlotKind::vacant) holder = PlotSlot::player(account + 1000);
    }
    // Ana logs in again as client 3 with the same key.
    const auto again = session(3, "Ana", key_of(1));
    bool back = false;
    // Ticks for at most 20 rounds until client 3 is logged in. Until that round, Bia must hear
    // nothing of the item.
    for (int round = 0; round < 20 && !back; ++round) {
        bia_read = bia->received().size();
        tick();
        ASSERT_TRUE(again->frame().ok());
        ASSERT_TRUE(bia->frame().ok());
        back = server.players.logged_in.contains(3);
        if (!back) {
            EXPECT_TRUE(item_messages(*bia, bia_read).empty()) << "round " << round;
        }
    }
    ASSERT_TRUE(back);
    // A plot's items are stored relative to its corner: back on the plot, an
    // item lies at the corner plus that offset, to the float.
    const PlotCorner& corner = server.world.plot_corners[*plot];
    // Computes corner + (added - corner) in float, the same rounding a stored offset goes through,
    // so the position matches the server's exactly. Id, item, quantity and quality carry over
    // unchanged.
    WorldItemAdded returned = added;
    returned.x = corner.x + (added.x - corner.x);
    returned.z = corner.z + (added.z - corner.z);
    EXPECT_EQ(item_messages(*bia, bia_read), std::vector<ServerMessage>{returned})
        << "in the tick that lets her in, where it lay";
}

// What a client knows after a pass, whatever happened to its items since
// the one before. Known at the first pass: (cell 1, id 10), (1, 11), (2, 20).
TEST(KnownItems, APassComparesWithWhatTheClientHoldsNow) {
    enum class Op { erase, insert };
    struct Step {
        Op op;
        std::uint32_t cell;
        std::uint32_t id;
    };
    struct Case {
        const char* what;
        std::vector<Step> between;
        std::vector<std::uint64_t> near;
        std::vector<std::uint32_t> added;
        std::vector<std::uint32_t> removed;
    };
    // key(cell, id) packs both values into one 64-bit key. The check at the end reads the id back
    // as the key's low 32 bits.
    const auto key = KnownItems::key;
    const std::vector<std::uint64_t> first = {key(1, 10), key(1, 11), key(2, 20)};
    const std::vector<Case> cases = {
        {"nothing changed", {}, first, {}, {}},
        {"taken and put back between passes: nothing to send",
         {{Op::erase, 1, 11}, {Op::insert, 1, 11}},
         first,
         {},
         {}},
        {"taken, put back and taken again, still near: sent again",
         {{Op::erase, 1, 11}, {Op::insert, 1, 11}, {Op::erase, 1, 11}},
         first,
         {11},
         {}},
        {"taken and gone: nothing more", {{Op::erase, 2, 20}}, {key(1, 10), key(1, 11)}, {}, {}},
        {"sent between passes and still near: not sent again",
         {{Op::insert, 3, 30}},
         {key(1, 10), key(1, 11), key(2, 20), key(3, 30)},
         {},
         {}},
        {"sent between passes and out of reach at the pass: removed", {{Op::insert, 3, 30}}, first, {}, {30}},
        {"a new one and one left behind", {}, {key(1, 10), key(1, 11), key(4, 40)}, {40}, {20}},
    };
    for (const Case& c : cases) {
        KnownItems known;
        std::vector<std::uint64_t> near = first;
        // A first pass with no-op callbacks makes the client hold (1,10), (1,11) and (2,20).
        known.replace(
            near, [](std::uint32_t) {}, [](std::uint32_t) {});
        // Steps between passes change what the client holds: erase as when a removal is told,
        // insert as when an addition is told.
        for (const Step& step : c.between) {
            if (step.op == Op::erase) {
                // erase answers true only for an id that is held, and every erase here targets
                // one.
                EXPECT_TRUE(known.erase(step.id)) << c.what;
            } else {
                known.insert(step.cell, step.id);
            }
        }
        std::vector<std::uint32_t> added;
        std::vector<std::uint32_t> removed;
        near = c.near;
        // The second pass compares c.near with what is held now, not with the first pass. An item
        // erased and reinserted counts as held, and one erased last is added again if it is still
        // near.
        known.replace(
            near, [&](std::uint32_t id) { added.push_back(id); }, [&](std::uint32_t id) { removed.push_back(id); });
        EXPECT_EQ(added, c.added) << c.what;
        EXPECT_EQ(removed, c.removed) << c.what;
        EXPECT_EQ(known.size(), c.near.size()) << c.what;
        for (const std::uint64_t item : c.near) {
            EXPECT_TRUE(known.contains(static_cast<std::uint32_t>(item))) << c.what;
        }
    }
}

// Whatever the adds, moves and removals, the table answers as a plain map
// does: ids from a narrow range collide, wrap round the end of the array
// and are removed from the middle of their runs.
TEST(ItemCells, AnswersAsAPlainMapDoes) {
    std::mt19937 random(3);
    std::uniform_int_distribution<std::uint32_t> any_id(0, 300);
    std::uniform_int_distribution<std::uint32_t> any_cell(0, 9);
    std::uniform_int_distribution<int> any_op(0, 2);
    ItemCells table;
    std::map<std::uint32_t, std::uint32_t> plain;
    for (int step = 0; step < 20000; ++step) {
        // Multiplying by 977 spreads 301 ids from 0 to 293,900. One step in three erases; the
        // others assign a cell from 0 to 9, overwriting the cell of an id already held.
        const std::uint32_t id = any_id(random) * 977u;
        if (any_op(random) == 0) {
            // erase must report whether the id was present, just as plain.erase removing one entry
            // does.
            EXPECT_EQ(table.erase(id), plain.erase(id) == 1) << "step " << step;
        } else {
            const std::uint32_t cell = any_cell(random);
            table.assign(id, cell);
            plain[id] = cell;
        }
        ASSERT_EQ(table.size(), plain.size()) << "step " << step;
    }
    // Finally looks up every possible id, present or not, against the map.
    for (std::uint32_t id = 0; id <= 300u * 977u; id += 977u) {
        const auto found = plain.find(id);
        EXPECT_EQ(table.find(id), found == plain.end() ? std::nullopt : std::optional(found->second)) << id;
    }
}

// The grid's answer is the plain scan's, wherever items and centres lie,
// the city's edge and beyond included.
TEST(GroundItemGrid, FindsWhatAPlainScanFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    GroundItems items;
    // Places 3000 items within 1000 m per axis. Only x and z are compared.
    for (std::uint32_t id = 1; id <= 3000; ++id) {
        WorldItem item;
        item.position = Vec3{coordinate(random), 0.0f, coordinate(random)};
        items[id] = item;
    }
    // Some exactly on the border of a query below.
    items[5000].position = Vec3{120.0f, 0.0f, 0.0f};
    items[5001].position = Vec3{-800.0f, 0.0f, 799.9f};
    const GroundItemGrid grid(items);

    // The fixed centres are the origin, two spots near the edge of the items' range, and one 5000
    // m out where nothing lies within reach.
    std::vector<std::pair<float, float>> centres = {
        {0.0f, 0.0f}, {-800.0f, 800.0f}, {-950.0f, 990.0f}, {5000.0f, 0.0f}};
    for (int i = 0; i < 200; ++i) centres.emplace_back(coordinate(random), coordinate(random));
    for (const auto& [x, z] : centres) {
        std::vector<std::uint32_t> found;
        // Collects only ids and sorts them, to compare with the plain scan, which walks the map in
        // ascending id order.
        grid.for_each_entity_in_radius(x, z, 120.0f, [&](std::uint32_t, std::uint32_t id) { found.push_back(id); });
        std::sort(found.begin(), found.end());
        std::vector<std::uint32_t> plain;
        for (const auto& [id, item] : items) {
            const float dx = item.position.x - x;
            const float dz = item.position.z - z;
            if (dx * dx + dz * dz <= 14400.0f) plain.push_back(id);
        }
        EXPECT_EQ(found, plain) << "centre " << x << ", " << z;
    }
}

}  // namespace
}  // namespace ilvo
