// A logged-in player's requests as a hostile client could send them: the
// input is split into messages, each a length byte and that many bytes, and
// every message goes through the server's dispatch with the clock 200 ms on.
// The player holds a plot with a floor, a chest and a kiln, carries building
// materials and stands by them. Besides memory safety: a request answered
// with nothing or with one refusal leaves the world and the player's items
// as they were. The server lives across inputs, as it does across requests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/console.h"
#include "db/accounts.h"
#include "fuzz_server.h"
#include "game/plot_assignment.h"
#include "items/inventory.h"
#include "protocol/client_messages.h"
#include "protocol/fields.h"
#include "protocol/tags.h"
#include "server/plot_spawn.h"
#include "server/requests/dispatch.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace {

using namespace ilvo;

Scene small_city(std::string_view) {
    Scene scene;
    scene.node_spots = {NodeSpot{10.0f, 10.0f, 1.0f, 1.0f, NodeKind::stone_deposit, 0}};
    return scene;
}

constexpr std::uint16_t SLOT = 0;
constexpr ClientId CLIENT = 1;

struct Harness {
    ConsoleCapture quiet;
    fuzz::FuzzServer running{small_city};
    Server& server = *running.server;
    std::unique_ptr<FakeClient> client;

    Harness() {
        client = std::make_unique<FakeClient>(*running.network, CLIENT, "fuzz");
        if (!client->update(Duration{}) || !client->is_connected()) __builtin_trap();
        seat_player();
        build_home();
    }

    PlayerSlot& player() { return server.players.slots[SLOT]; }

    void seat_player() {
        const Result<std::int64_t> account = create_account(server.world.db, "fuzz", PublicKey{1}, 1'700'000'000);
        if (!account) __builtin_trap();
        PlayerSlot slot = new_player_slot(SLOT, Occupant::human(CLIENT), MoveState{}, Appearance{});
        slot.account = *account;
        const std::optional<PlotChange> plot = assign_plot(server.world, PlotSlot::player(*account));
        if (!plot) __builtin_trap();
        slot.pose = plot_spawn(server.collision, server.world.plot_corners[plot->plot]);
        const ItemTable& items = server.world.item_table;
        for (const char* id : {"pedra", "argamassa", "argila", "tabua", "entulho", "madeira"}) {
            slot.inventory = inventory_add(items, slot.inventory, ItemStack{*find_item(items, id), 100, 0, 50}).slots;
        }
        server.players.slots[SLOT] = std::move(slot);
        server.players.names[SLOT] = "fuzz";
        server.players.logged_in[CLIENT] = SLOT;
    }

    void place(const char* kind, std::uint8_t ax, std::uint8_t az) {
        const std::uint16_t type = server.world.construction.piece_table.by_id.at(kind);
        dispatch(encode_tagged(PlacePiece{BuildRequest{type, ax, az, 0, 0}}));
    }

    void build_home() {
        place("piso_pedra", 17, 23);
        place("bau_pedra", 17, 23);
        place("piso_pedra", 21, 23);
        place("forno_pedra", 21, 23);
        dispatch(encode_tagged(DropItem{0}));
    }

    // The message dispatched in a tick of its own; what the player got.
    std::vector<Message> dispatch(Bytes message) {
        running.clock->now_ += std::chrono::milliseconds(200);
        Tick tick;
        gather_feet(server, tick);
        dispatch_request(server, tick, SLOT, message);
        running.network->send_packets();
        quiet.clear();
        std::vector<Message> replies;
        while (std::optional<Message> reply = client->receive(NetChannel::Reliable)) replies.push_back(*reply);
        return replies;
    }
};

// What a refused request must leave as it was.
struct Snapshot {
    GroundItems ground;
    ConstructionState construction;
    ProductionState production;
    std::vector<ResourceNode> nodes;
    PlotSlots plots;
    ItemSlots inventory;
    SkillSet skills;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Harness& harness) {
    const World& world = harness.server.world;
    return Snapshot{world.ground_items, world.construction,         world.production,       world.nodes,
                    world.plot_slots,   harness.player().inventory, harness.player().skills};
}

bool refused_or_silent(const std::vector<Message>& replies) {
    return replies.empty() ||
           (replies.size() == 1 && !replies[0].empty() && replies[0][0] == tag_byte(ServerMsg::Notice));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const Bytes message(data + at + 1, length);
        at += 1 + length;
        const Snapshot before = snapshot(harness);
        const std::vector<Message> replies = harness.dispatch(message);
        if (refused_or_silent(replies) && !(snapshot(harness) == before)) __builtin_trap();
    }
    return 0;
}
