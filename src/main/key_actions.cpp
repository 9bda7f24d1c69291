/*
 * Turns one frame of keyboard and mouse state into session requests and UI changes.
 * handle_input_actions reads every edge once into Presses and closes panels whose chest or kiln
 * vanished. It then applies the panel keys and, only in game, routes the presses to the one open
 * panel: chest, kiln, work, skills or inventory, in that priority. When no panel is open, the
 * presses go to world actions instead. The edge memory lives in UiState (held_keys, left_held,
 * right_held), so each key has to be polled once per frame; otherwise its edges are lost or go
 * stale.
 */
#include "main/key_actions.h"

#include <algorithm>
#include <array>

#include "session/requests.h"

namespace ilvo {
namespace {

// Piece keys in the order they select piece types 0 to 11.
constexpr std::array<int, 12> PIECE_KEYS = {KEY_1,     KEY_1 + 1, KEY_1 + 2, KEY_1 + 3, KEY_1 + 4, KEY_1 + 5,
                                            KEY_1 + 6, KEY_1 + 7, KEY_9,     KEY_0,     KEY_MINUS, KEY_EQUAL};

// The frame's edges and held states, read in a fixed order.
struct Presses {
    // Edges of single keys: each flag is true only on the frame its key went down.
    bool tab, escape, e, h, b, r, t, z, x, c, k, g, y, p;
    std::uint16_t quantity = 1;
    bool level_up = false;
    bool level_down = false;
    // The index into PIECE_KEYS of the first piece key pressed this frame, if any.
    std::optional<std::uint16_t> piece_key;
    bool primary = false;
    bool secondary = false;
};

// Polls through key_pressed, which records held keys in ui, so a second call in the same frame
// would report no edges.
Presses read_presses(UiState& ui, const InputSnapshot& input) {
    const auto pressed = [&](int key) { return key_pressed(ui, input, key); };
    // The braces zero the letter flags, which have no default of their own.
    Presses in{};
    in.tab = pressed(KEY_TAB);
    in.escape = pressed(KEY_ESCAPE);
    in.e = pressed(KEY_E);
    in.h = pressed(KEY_H);
    in.b = pressed(KEY_B);
    in.r = pressed(KEY_R);
    in.t = pressed(KEY_T);
    in.z = pressed(KEY_Z);
    in.x = pressed(KEY_X);
    in.c = pressed(KEY_C);
    in.k = pressed(KEY_K);
    in.g = pressed(KEY_G);
    in.y = pressed(KEY_Y);
    in.p = pressed(KEY_P);

    // Control takes precedence over Shift when both are held.
    if (input.key_held(KEY_LEFT_CONTROL) || input.key_held(KEY_RIGHT_CONTROL)) {
        in.quantity = WORK_QUANTITY_CONTROL;
    } else if (input.key_held(KEY_LEFT_SHIFT) || input.key_held(KEY_RIGHT_SHIFT)) {
        in.quantity = WORK_QUANTITY_SHIFT;
    } else {
        in.quantity = 1;
    }

    // Both keys of a pair are polled, so neither keeps a stale edge.
    const bool page_up = pressed(KEY_PAGE_UP);
    const bool right_bracket = pressed(KEY_RIGHT_BRACKET);
    in.level_up = page_up || right_bracket;
    const bool page_down = pressed(KEY_PAGE_DOWN);
    const bool left_bracket = pressed(KEY_LEFT_BRACKET);
    in.level_down = page_down || left_bracket;

    // The first piece key pressed ends the polling: later ones keep their edge.
    for (std::uint16_t i = 0; i < PIECE_KEYS.size(); ++i) {
        if (pressed(PIECE_KEYS[i])) {
            in.piece_key = i;
            break;
        }
    }

    const bool left = input.button_held(MOUSE_BUTTON_LEFT);
    const bool right = input.button_held(MOUSE_BUTTON_RIGHT);
    // Compared against last frame's state, which is stored just after, so holding a button fires
    // only once.
    in.primary = left && !ui.left_held;
    in.secondary = right && !ui.right_held;
    ui.left_held = left;
    ui.right_held = right;
    return in;
}

// Closing a kiln also tells the server, while a chest view is only dropped locally. The cursor is
// recaptured in every case.
void close_all_panels(UiState& ui, ClientState& state, InputActions& actions) {
    if (ui.kiln_view) send_close_container(state);
    ui.chest_view.reset();
    ui.kiln_view.reset();
    ui.inventory_open = false;
    ui.work_open = false;
    ui.skills_open = false;
    actions.cursor = CursorMode::Captured;
}

// Searches every loaded plot and returns nullptr when none holds the id.
const PlacedPiece* find_loaded_piece(const ClientState& state, std::uint32_t id) {
    for (const auto& [plot, pieces] : state.plot_pieces) {
        if (const auto found = pieces.find(id); found != pieces.end()) return &found->second;
    }
    return nullptr;
}

// A chest or kiln whose piece left the loaded plots takes every panel with it.
void close_vanished_views(UiState& ui, ClientState& state, InputActions& actions) {
    if (ui.chest_view && !find_loaded_piece(state, *ui.chest_view)) close_all_panels(ui, state, actions);
    // If the chest check already closed everything, kiln_view is empty by now, so panels are never
    // closed twice.
    if (ui.kiln_view && !find_loaded_piece(state, *ui.kiln_view)) close_all_panels(ui, state, actions);
}

// Opens or closes panels; true when E closed a chest or kiln view.
bool apply_panel_keys(UiState& ui, ClientState& state, const Presses& in, InputActions& actions) {
    const bool in_game = state.phase == SessionPhase::InGame;
    // With nothing open, at most one key acts, in the order Tab, C, K, Escape. C and K need the
    // game phase, while Tab does not.
    if (!any_panel_open(ui)) {
        if (in.tab) {
            ui.inventory_open = true;
            actions.cursor = CursorMode::Free;
        } else if (in.c && in_game) {
            ui.work_open = true;
            actions.cursor = CursorMode::Free;
        } else if (in.k && in_game) {
            ui.skills_open = true;
            actions.cursor = CursorMode::Free;
        } else if (in.escape) {
            // Escape first leaves build mode; only an Escape outside build mode asks to quit.
            if (ui.build_mode) {
                ui.build_mode = false;
            } else {
                actions.quit = true;
            }
        }
        return false;
    }
    const bool container_open = ui.chest_view || ui.kiln_view;
    const bool e_closes = in.e && container_open;
    // With a panel open, Tab or Escape closes everything, C and K close only when their own panel
    // is open, and E closes only when a container is shown.
    if (in.tab || in.escape || (in.c && ui.work_open) || (in.k && ui.skills_open) || e_closes) {
        close_all_panels(ui, state, actions);
    }
    return e_closes;
}

// False when no slot is hovered, the index is past the slots, or the slot is empty.
bool holds_stack(const ItemSlots& slots, std::optional<std::uint8_t> slot) {
    return slot && *slot < slots.size() && slots[*slot].has_value();
}

void act_on_chest(const UiState& ui, ClientState& state, const Presses& in) {
    if (!in.primary) return;
    // A hovered inventory stack goes first; otherwise the hovered chest slot is sent without
    // checking that it holds a stack.
    if (holds_stack(state.inventory, ui.hovered_inventory_slot)) {
        send_move_stack(state, *ui.chest_view, ContainerArea::inventory, *ui.hovered_inventory_slot);
    } else if (ui.hovered_chest_slot) {
        send_move_stack(state, *ui.chest_view, ContainerArea::store, *ui.hovered_chest_slot);
    }
}

void act_on_kiln(const UiState& ui, ClientState& state, const Presses& in) {
    if (!in.primary) return;
    const std::uint32_t kiln = *ui.kiln_view;
    if (holds_stack(state.inventory, ui.hovered_inventory_slot)) {
        send_move_stack(state, kiln, ContainerArea::inventory, *ui.hovered_inventory_slot);
        return;
    }
    // machine_view is reset when the kiln is opened, so its slots act only once a view for this
    // very kiln is present.
    if (!state.machine_view || state.machine_view->piece_id != kiln) return;
    if (holds_stack(state.machine_view->input, ui.hovered_input_slot)) {
        send_move_stack(state, kiln, ContainerArea::store, *ui.hovered_input_slot);
    } else if (holds_stack(state.machine_view->output, ui.hovered_output_slot)) {
        send_move_stack(state, kiln, ContainerArea::output, *ui.hovered_output_slot);
    }
}

void act_on_work_panel(const UiState& ui, ClientState& state, const Presses& in) {
    if (in.primary && ui.hovered_recipe) send_work(state, *ui.hovered_recipe, in.quantity);
    // The right-click request is sent only while work_status is set.
    if (in.secondary && state.work_status) send_work(state, 0, 0);
}

void act_on_skills_panel(const UiState& ui, ClientState& state, const Presses& in) {
    if (!in.primary || !ui.hovered_skill) return;
    const auto skill = static_cast<SkillId>(*ui.hovered_skill);
    // Clicking the skill already in training sends no skill; any other skill is sent as the new
    // choice.
    send_train_skill(state, state.training == skill ? std::nullopt : std::optional<SkillId>(skill));
}

void act_on_inventory(const UiState& ui, ClientState& state, const Presses& in) {
    if (in.secondary && holds_stack(state.inventory, ui.hovered_inventory_slot)) {
        send_drop_stack(state, *ui.hovered_inventory_slot);
    }
}

void act_in_build_mode(UiState& ui, ClientState& state, const Presses& in) {
    const auto n = static_cast<std::uint32_t>(state.pieces.pieces.size());
    // Without piece types, nothing can be taken modulo n, so no build-mode key acts, including
    // placing and dismantling.
    if (n == 0) return;
    // A piece key beyond the loaded types is ignored.
    if (in.piece_key && *in.piece_key < n) ui.selected_piece = *in.piece_key;
    if (in.x) ui.selected_piece = static_cast<std::uint16_t>((ui.selected_piece + 1u) % n);
    // Adding n - 1 instead of subtracting 1 keeps the unsigned sum from wrapping: with n = 12 and
    // selection 0, Z gives 11.
    if (in.z) ui.selected_piece = static_cast<std::uint16_t>((ui.selected_piece + n - 1u) % n);
    if (in.r) ui.rotation = static_cast<std::uint8_t>((ui.rotation + 1) % 4);
    // Both level keys keep the offset within -MAX_LEVEL_OFFSET to MAX_LEVEL_OFFSET.
    if (in.level_up) ui.level_offset = std::min<std::int8_t>(ui.level_offset + 1, MAX_LEVEL_OFFSET);
    if (in.level_down) ui.level_offset = std::max<std::int8_t>(ui.level_offset - 1, -MAX_LEVEL_OFFSET);
    if (in.primary) {
        const BuildPreview& preview = ui.build_preview;
        // Only a valid preview is sent. A refused one shows its reason locally, and any other
        // preview state does nothing.
        if (preview.state == PreviewState::valid) {
            const PlacedPiece& ghost = preview.ghost;
            send_place_piece(state, BuildRequest{ghost.type, ghost.ax, ghost.az, ghost.level, ghost.rot});
        } else if (preview.state == PreviewState::refused) {
            // Shown like a server notice, but the list is trimmed only by those.
            state.notices.push_back(NoticeEntry{preview.refusal, state.clock()});
        }
    }
    // The right-click request uses the looked-at piece whatever the preview state is.
    const auto* piece = std::get_if<PieceTarget>(&ui.look_target);
    if (in.secondary && piece) send_dismantle_piece(state, piece->id);
}

void interact_with_target(UiState& ui, ClientState& state, InputActions& actions) {
    // Resource nodes and ground items go straight out as requests; a piece needs a local lookup to
    // learn whether it opens as a container.
    if (const auto* node = std::get_if<NodeTarget>(&ui.look_target)) {
        send_interact(state, InteractTarget::resource_node, node->index);
    } else if (const auto* item = std::get_if<GroundItemTarget>(&ui.look_target)) {
        send_interact(state, InteractTarget::ground_item, item->id);
    } else if (const auto* target = std::get_if<PieceTarget>(&ui.look_target)) {
        const auto plot = state.plot_pieces.find(target->plot);
        if (plot == state.plot_pieces.end()) return;
        const auto found = plot->second.find(target->id);
        // An unknown plot, piece or piece type leaves everything as it was.
        if (found == plot->second.end() || found->second.type >= state.pieces.pieces.size()) return;
        const PieceKind kind = state.pieces.pieces[found->second.type].kind;
        if (kind == PieceKind::kiln) {
            // The old view is dropped before opening, so the panel waits for contents that belong
            // to this container.
            state.machine_view.reset();
            send_open_container(state, target->id);
            ui.kiln_view = target->id;
        } else if (kind == PieceKind::chest) {
            state.chest_view.reset();
            send_open_container(state, target->id);
            ui.chest_view = target->id;
        } else {
            return;
        }
        // Reached only after a kiln or chest view was set, which frees the cursor for its panel.
        update_cursor_mode(ui, actions);
    }
}

void act_without_panel(UiState& ui, ClientState& state, const Presses& in, bool e_used, InputActions& actions) {
    if (in.h) send_request(state, TeleportHome{});
    if (in.y) send_request(state, AcceptLesson{});
    if (const auto* player = std::get_if<PlayerTarget>(&ui.look_target)) {
        // G and P act only while a player is looked at.
        if (in.g) send_offer_lesson(state, player->slot);
        if (in.p) send_toggle_permission(state, player->slot);
    }
    if (in.b) {
        ui.build_mode = !ui.build_mode;
        // Toggling build mode either way resets the level offset to 0.
        ui.level_offset = 0;
    }
    if (ui.build_mode) act_in_build_mode(ui, state, in);
    const auto* piece = std::get_if<PieceTarget>(&ui.look_target);
    if (in.t && piece) send_repair_piece(state, piece->id);
    // e_used keeps an E that just closed a container from opening what is looked at in the same
    // frame.
    if (in.e && !e_used) interact_with_target(ui, state, actions);
}

}  // namespace

// Gives true once per press. The first poll while the key is down adds it to held_keys, and it
// leaves that list only on a poll where the key is up, so a key left unpolled on its release frame
// misses its next press.
bool key_pressed(UiState& ui, const InputSnapshot& input, int key) {
    const auto held = std::find(ui.held_keys.begin(), ui.held_keys.end(), key);
    if (held != ui.held_keys.end()) {
        if (!input.key_held(key)) ui.held_keys.erase(held);
        return false;
    }
    if (!input.key_held(key)) return false;
    ui.held_keys.push_back(key);
    return true;
}

void update_cursor_mode(const UiState& ui, InputActions& actions) {
    actions.cursor = any_panel_open(ui) ? CursorMode::Free : CursorMode::Captured;
}

InputActions handle_input_actions(UiState& ui, const InputSnapshot& input, ClientState& state) {
    InputActions actions;
    const Presses in = read_presses(ui, input);
    // Runs before the panel keys, so panels of a container that vanished are already closed when
    // the keys apply.
    close_vanished_views(ui, state, actions);
    const bool e_used = apply_panel_keys(ui, state, in, actions);
    // Outside the game only panel toggles and quitting apply, yet all presses have been read, so
    // no edge carries over.
    if (state.phase != SessionPhase::InGame) return actions;

    // Only one panel receives presses, in this order, so an open chest view shadows the inventory
    // panel.
    if (ui.chest_view) {
        act_on_chest(ui, state, in);
    } else if (ui.kiln_view) {
        act_on_kiln(ui, state, in);
    } else if (ui.work_open) {
        act_on_work_panel(ui, state, in);
    } else if (ui.skills_open) {
        act_on_skills_panel(ui, state, in);
    } else if (ui.inventory_open) {
        act_on_inventory(ui, state, in);
    } else {
        act_without_panel(ui, state, in, e_used, actions);
    }
    return actions;
}

}  // namespace ilvo
