#pragma once
// The client's panel, build-mode, selection, hover and targeting state. The
// key actions change the panels and the build choices; the targeting sets
// what the crosshair points at and the build preview; the heads-up display
// reports what lies under the mouse. One per online client, owned by main.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "construction/placed_piece.h"
#include "scene/layout.h"

namespace ilvo {

struct NodeTarget {
    NodeKind kind = NodeKind::debris_heap;  // of the node spot
    std::uint32_t index = 0;                // position of the spot in the scene's list
    bool operator==(const NodeTarget&) const = default;
};

struct GroundItemTarget {
    std::uint32_t id = 0;
    bool operator==(const GroundItemTarget&) const = default;
};

struct PieceTarget {
    std::uint16_t plot = 0;
    std::uint32_t id = 0;
    bool operator==(const PieceTarget&) const = default;
};

struct PlayerTarget {
    std::uint16_t slot = 0;
    bool operator==(const PlayerTarget&) const = default;
};

// What the crosshair points at; monostate when nothing.
using LookTarget = std::variant<std::monostate, NodeTarget, GroundItemTarget, PieceTarget, PlayerTarget>;

enum class PreviewState : std::uint8_t { none, valid, refused };

// Where the selected piece would go on the own plot and whether it may.
// `ghost` and `plot` mean something only when the state is not none.
struct BuildPreview {
    PreviewState state = PreviewState::none;
    std::string refusal;
    PlacedPiece ghost;
    std::uint16_t plot = 0;
    bool operator==(const BuildPreview&) const = default;
};

struct UiState {
    // Under the mouse in the panel drawn last frame.
    std::optional<std::uint8_t> hovered_inventory_slot;
    std::optional<std::uint8_t> hovered_chest_slot;
    std::optional<std::uint8_t> hovered_input_slot;
    std::optional<std::uint8_t> hovered_output_slot;
    std::optional<std::uint8_t> hovered_skill;
    std::optional<std::uint16_t> hovered_recipe;  // index in the recipe catalogue

    LookTarget look_target;
    BuildPreview build_preview;

    std::vector<int> held_keys;  // keys that were down when last polled

    std::optional<std::uint32_t> chest_view;  // piece id of the chest whose panel is open
    std::optional<std::uint32_t> kiln_view;
    bool inventory_open = false;
    bool work_open = false;
    bool skills_open = false;

    bool build_mode = false;
    std::uint16_t selected_piece = 0;  // in the received piece catalogue
    std::uint8_t rotation = 0;         // quarter turns of the next piece, 0 to 3
    std::int8_t level_offset = 0;      // -3 to 3, added to the level under the eye

    bool left_held = false;  // the mouse buttons at the last key handling
    bool right_held = false;
};

// Everything off, except the two panels the command line may ask for.
UiState initial_ui_state(bool open_inventory, bool build_mode);

bool any_panel_open(const UiState& ui);

}  // namespace ilvo
