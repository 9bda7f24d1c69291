// A logged-in player's requests as a hostile client could send them: the
// input is split into messages, each a length byte and that many bytes, and
// every message goes through the server's dispatch with the clock 200 ms on.
// The player holds a plot with a floor, a chest and a kiln, carries building
// materials and stands by them. Besides memory safety: a request answered
// with nothing or with one refusal leaves the world and the player's items
// as they were. The server lives across inputs, as it does across requests.

#include <unistd.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "db/accounts.h"
#include "game/plot_assignment.h"
#include "items/inventory.h"
#include "net/fake_network.h"
#include "protocol/client_messages.h"
#include "protocol/fields.h"
#include "protocol/tags.h"
#include "server/dispatch.h"
#include "server/plot_spawn.h"
#include "server/server.h"
#include "server/tick.h"

namespace {

using namespace ilvo;

class StepClock final : public ServerClock {
public:
    Instant now() override { return now_; }
    std::int64_t unix_now() override { return 1'700'000'000; }
    void sleep_until(Instant due) override { now_ = std::max(now_, due); }
    void advance(std::chrono::milliseconds step) { now_ += step; }

private:
    Instant now_ = Instant{} + std::chrono::hours(1);
};

Scene small_city(std::string_view) {
    Scene scene;
    scene.node_spots = {NodeSpot{10.0f, 10.0f, 1.0f, 1.0f, NodeKind::stone_deposit, 0}};
    return scene;
}

constexpr std::uint16_t SLOT = 0;
constexpr ClientId CLIENT = 1;

struct Harness {
    std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
    FakeServer* network = nullptr;
    std::unique_ptr<Server> server;
    std::unique_ptr<FakeClient> client;

    Harness() {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("ilvo-fuzz-dispatch-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ServerConfig config;
        config.assets_dir = (dir / "assets").string();
        config.db_path = (dir / "server.db").string();
        ServerDeps deps{
            .game_files = ILVO_SOURCE_DIR,
            .clock = clock,
            .open_connections = [this](std::uint16_t,
                                       std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
                auto fake = std::make_unique<FakeServer>(max_clients);
                network = fake.get();
                return std::unique_ptr<ServerConnections>(std::move(fake));
            },
            .find_lan_address = [] { return std::optional<IpAddress>(); },
            .random_bytes = [](std::span<std::uint8_t> bytes) { std::fill(bytes.begin(), bytes.end(), 7); },
            .generate_scene = small_city,
        };
        Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
        if (!started) __builtin_trap();
        server = std::move(*started);
        client = std::make_unique<FakeClient>(*network, CLIENT, "fuzz");
        if (!client->update(Duration{}) || !client->is_connected()) __builtin_trap();
        seat_player();
        build_home();
    }

    PlayerSlot& player() { return server->players.slots[SLOT]; }

    void seat_player() {
        const Result<std::int64_t> account = create_account(server->world.db, "fuzz", PublicKey{1}, 1'700'000'000);
        if (!account) __builtin_trap();
        PlayerSlot slot = new_player_slot(SLOT, Occupant::human(CLIENT), MoveState{}, Appearance{});
        slot.account = *account;
        const std::optional<PlotChange> plot = assign_plot(server->world, PlotSlot::player(*account));
        if (!plot) __builtin_trap();
        slot.pose = plot_spawn(server->collision, server->world.plot_corners[plot->plot]);
        const ItemTable& items = server->world.item_table;
        for (const char* id : {"pedra", "argamassa", "argila", "tabua", "entulho", "madeira"}) {
            slot.inventory = inventory_add(items, slot.inventory, ItemStack{*find_item(items, id), 100, 0, 50}).slots;
        }
        server->players.slots[SLOT] = std::move(slot);
        server->players.names[SLOT] = "fuzz";
        server->players.logged_in[CLIENT] = SLOT;
    }

    void place(const char* kind, std::uint8_t ax, std::uint8_t az) {
        const std::uint16_t type = server->world.construction.piece_table.by_id.at(kind);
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
        clock->advance(std::chrono::milliseconds(200));
        Tick tick;
        gather_feet(*server, tick);
        dispatch_request(*server, tick, SLOT, message);
        network->send_packets();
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
    const World& world = harness.server->world;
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
