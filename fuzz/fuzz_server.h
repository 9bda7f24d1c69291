#pragma once
// What the harnesses that run the server share: a server on the in-memory
// network and a clock that moves only when told, started from the shipped
// catalogues with its database in the scratch folder.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "fuzz_files.h"
#include "net/fake_network.h"
#include "server/server.h"

namespace ilvo::fuzz {

class StepClock final : public ServerClock {
public:
    Instant now() override { return now_; }
    std::int64_t unix_now() override { return 1'700'000'000; }
    void sleep_until(Instant due) override {
        if (due > now_) now_ = due;
    }
    Instant now_ = Instant{} + std::chrono::hours(1);
};

struct FuzzServer {
    std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
    FakeServer* network = nullptr;  // owned by the server
    std::unique_ptr<Server> server;
    std::uint64_t draws = 0;

    // A server on `scene`; a failed start ends the process.
    explicit FuzzServer(std::function<Scene(std::string_view)> scene, const ServerConfig& config = ServerConfig{}) {
        ServerConfig in_scratch = config;
        in_scratch.db_path = (scratch_folder() / "server.db").string();
        ServerDeps deps{
            .game_files = ILVO_SOURCE_DIR,
            .clock = clock,
            .open_connections = [this](std::uint16_t,
                                       std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
                auto layer = std::make_unique<FakeServer>(max_clients);
                network = layer.get();
                return std::unique_ptr<ServerConnections>(std::move(layer));
            },
            .find_lan_address = [] { return std::optional<IpAddress>(); },
            .random_bytes =
                [this](std::span<std::uint8_t> bytes) {
                    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(draws++ * 131 + 7);
                },
            .generate_scene = std::move(scene),
        };
        Result<std::unique_ptr<Server>> started = start_server(in_scratch, std::move(deps));
        if (!started) __builtin_trap();
        server = std::move(*started);
    }
};

}  // namespace ilvo::fuzz
