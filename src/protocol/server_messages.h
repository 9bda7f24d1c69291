#pragma once
// The tagged messages the server sends on channel 1, besides the catalogues
// (protocol/catalog_messages.h), the login messages (protocol/login.h) and
// building pieces (protocol/plot_pieces.h). Each record lists its fields once;
// the server encodes it with encode_tagged (protocol/fields.h) or one of the
// encoders below, and the client reads it with decode_server_message
// (protocol/server_reader.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "crafting/recipe_catalog.h"
#include "items/item_stack.h"
#include "protocol/appearance.h"
#include "protocol/fields.h"
#include "protocol/groups.h"
#include "protocol/message.h"
#include "protocol/tags.h"
#include "sim/movement.h"
#include "skills/skill_set.h"

namespace ilvo {

// The rate of the movement step, announced in Welcome.
constexpr std::uint8_t SIMULATION_RATE_HZ = 60;

struct Welcome {
    static constexpr ServerMsg TAG = ServerMsg::Welcome;
    std::uint16_t slot = 0;  // the receiver's own player slot
    std::uint8_t simulation_rate = SIMULATION_RATE_HZ;
    std::uint8_t snapshot_rate = 0;  // the configured rate in Hz, taken as one byte
    MoveState pose;                  // the receiver's starting pose
    static auto fields(auto& self) { return std::tie(self.slot, self.simulation_rate, self.snapshot_rate, self.pose); }
    bool operator==(const Welcome&) const = default;
};

struct PlayerInfo {
    static constexpr ServerMsg TAG = ServerMsg::PlayerInfo;
    std::uint16_t slot = 0;
    std::string name;
    std::uint8_t bot = 0;  // 1 for a bot, 0 for a human player
    Appearance appearance;
    static auto fields(auto& self) { return std::tie(self.slot, self.name, self.bot, self.appearance); }
    bool operator==(const PlayerInfo&) const = default;
};

struct PlayerLeft {
    static constexpr ServerMsg TAG = ServerMsg::PlayerLeft;
    std::uint16_t slot = 0;
    static auto fields(auto& self) { return std::tie(self.slot); }
    bool operator==(const PlayerLeft&) const = default;
};

struct Inventory {
    static constexpr ServerMsg TAG = ServerMsg::Inventory;
    ItemSlots slots;
    static auto fields(auto& self) { return std::tie(self.slots); }
    bool operator==(const Inventory&) const = default;
};

// An item lying in the world; the uses left of a tool do not travel.
struct WorldItemAdded {
    static constexpr ServerMsg TAG = ServerMsg::WorldItemAdded;
    std::uint32_t id = 0;  // the low 32 bits of the item's row id
    std::uint16_t item = 0;
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    static auto fields(auto& self) {
        return std::tie(self.id, self.item, self.qty, self.quality, self.x, self.y, self.z);
    }
    bool operator==(const WorldItemAdded&) const = default;
};

struct WorldItemRemoved {
    static constexpr ServerMsg TAG = ServerMsg::WorldItemRemoved;
    std::uint32_t id = 0;
    static auto fields(auto& self) { return std::tie(self.id); }
    bool operator==(const WorldItemRemoved&) const = default;
};

struct Notice {
    static constexpr ServerMsg TAG = ServerMsg::Notice;
    std::string text;  // clipped to 255 bytes by the writer
    static auto fields(auto& self) { return std::tie(self.text); }
    bool operator==(const Notice&) const = default;
};

struct PlotOwner {
    static constexpr ServerMsg TAG = ServerMsg::PlotOwner;
    std::uint16_t plot = 0;
    std::optional<std::uint16_t> owner;  // the owner's player slot; -1 on the wire for none
    static auto fields(auto& self) { return std::tie(self.plot, self.owner); }
    bool operator==(const PlotOwner&) const = default;
};

// Piece ids are the int32 of the wire read as their 32 bits.
struct PieceRemoved {
    static constexpr ServerMsg TAG = ServerMsg::PieceRemoved;
    std::uint16_t plot = 0;
    std::uint32_t piece_id = 0;
    static auto fields(auto& self) { return std::tie(self.plot, self.piece_id); }
    bool operator==(const PieceRemoved&) const = default;
};

struct PlotUnloaded {
    static constexpr ServerMsg TAG = ServerMsg::PlotUnloaded;
    std::uint16_t plot = 0;
    static auto fields(auto& self) { return std::tie(self.plot); }
    bool operator==(const PlotUnloaded&) const = default;
};

struct ChestContents {
    static constexpr ServerMsg TAG = ServerMsg::ChestContents;
    std::uint32_t piece_id = 0;
    ItemSlots slots;
    static auto fields(auto& self) { return std::tie(self.piece_id, self.slots); }
    bool operator==(const ChestContents&) const = default;
};

struct SkillRow {
    std::string name;  // display name
    float xp = 0.0f;
    static auto fields(auto& self) { return std::tie(self.name, self.xp); }
    bool operator==(const SkillRow&) const = default;
};

// A count byte and that many rows; at most 255 rows are written.
void write_field(Message& buffer, const std::vector<SkillRow>& rows);
bool read_field(MessageCursor& cursor, std::vector<SkillRow>& out);

struct Skills {
    static constexpr ServerMsg TAG = ServerMsg::Skills;
    std::vector<SkillRow> rows;
    // The client reads a byte of 4 or more as none, so that no later lookup
    // indexes past the four skills.
    std::optional<SkillId> training;
    static auto fields(auto& self) { return std::tie(self.rows, self.training); }
    bool operator==(const Skills&) const = default;
};

// The running hand-crafting job. The recipe index travels as an int16; the
// recipe catalogue holds no index above 32767.
struct CraftJobStatus {
    std::uint16_t recipe = 0;
    float remaining = 0.0f;  // seconds left on the unit in progress
    float per_unit = 0.0f;   // seconds per unit
    std::uint16_t units_left = 0;
    bool operator==(const CraftJobStatus&) const = default;
};

// No job is recipe -1 with both floats and the units 0; the client reads
// recipe -1 as no job whatever the other fields hold.
void write_field(Message& buffer, const std::optional<CraftJobStatus>& job);
bool read_field(MessageCursor& cursor, std::optional<CraftJobStatus>& out);

struct CraftStatus {
    static constexpr ServerMsg TAG = ServerMsg::CraftStatus;
    std::optional<CraftJobStatus> job;
    static auto fields(auto& self) { return std::tie(self.job); }
    bool operator==(const CraftStatus&) const = default;
};

// The batch a kiln is making.
struct MachineJobStatus {
    std::uint16_t recipe = 0;
    float remaining = 0.0f;  // seconds, never below 0
    float per_batch = 0.0f;  // seconds
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;
    bool operator==(const MachineJobStatus&) const = default;
};

// The uint16 recipe 0xFFFF marks an idle kiln, whose other job fields are 0.
constexpr std::uint16_t NO_MACHINE_RECIPE = 0xFFFF;
void write_field(Message& buffer, const std::optional<MachineJobStatus>& job);
bool read_field(MessageCursor& cursor, std::optional<MachineJobStatus>& out);

struct MachineStatus {
    static constexpr ServerMsg TAG = ServerMsg::MachineStatus;
    std::uint32_t piece_id = 0;
    ItemSlots input;
    ItemSlots output;
    std::optional<MachineJobStatus> job;
    std::string status;  // the kiln's status line
    static auto fields(auto& self) { return std::tie(self.piece_id, self.input, self.output, self.job, self.status); }
    bool operator==(const MachineStatus&) const = default;
};

Message encode_inventory(const ItemSlots& slots);
Message encode_notice(std::string_view text);
Message encode_plot_owner(std::uint16_t plot, std::optional<std::uint16_t> owner_slot);
Message encode_craft_status(const std::optional<CraftJobStatus>& job);

// The four skills in SkillId order with their display names and XP, and the
// offline-training choice.
Skills skill_rows(const SkillSet& skills);
// Appends the body of Skills after the tag the caller wrote.
void encode_skills(Message& buffer, const SkillSet& skills);
// Reads that body; none when the count, a row or the training byte is missing.
std::optional<Skills> decode_skills(MessageCursor& cursor);

// The job fields of a kiln's batch: seconds left are never below 0, and the
// seconds per batch are the recipe's, or 1 for an index outside the catalogue.
MachineJobStatus machine_job_status(const RecipeTable& recipes, std::uint16_t recipe, float remaining,
                                    std::uint32_t qty, std::uint8_t quality);

}  // namespace ilvo
