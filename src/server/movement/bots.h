#pragma once
// The bots that walk the streets from start-up to stop: each holds a player
// slot and a plot for the whole life of the server and never logs in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "game/world.h"
#include "server/player_slot.h"
#include "sim/collision.h"

namespace ilvo {

// Fills a seed with bytes from a random source.
using RandomBytes = std::function<void(std::span<std::uint8_t>)>;

// Spawns up to min(max_clients, bots) bots, "bot000" first, each into the
// lowest empty slot below max_clients, on a free plot at a free spot near its
// centre. Stops early without a word when slots or plots run out. Returns
// how many were spawned.
std::size_t spawn_bots(Players& players, World& world, const CollisionWorld& collision, std::size_t max_clients,
                       std::uint64_t bots, const RandomBytes& random_bytes);

// "bot{:03}": bot000, bot001, ... bot215.
std::string bot_name(std::size_t spawn_order);

// A look drawn from 16 bytes of the random source.
Appearance draw_appearance(const RandomBytes& random_bytes);

}  // namespace ilvo
