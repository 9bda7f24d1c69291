#pragma once
// The client's eye: a position, a yaw and a pitch. Mouse motion turns it; each
// simulation step packs the movement keys and the view angles into an
// InputCommand; offline, F switches to free flight.

#include "scene/geometry.h"
#include "sim/movement.h"
#include "ui/input_snapshot.h"

#include <cstdint>

namespace ilvo {

constexpr float PITCH_LIMIT = 1.55f;
constexpr float FLY_SPEED = 7.6f;
constexpr float FLY_SPEED_FAST = 15.0f;
constexpr float MOUSE_SENSITIVITY = 0.0022f;  // radians per cursor pixel

struct CameraController {
    double last_cursor_x = 0.0;  // the cursor as the previous mouse_look saw it
    double last_cursor_y = 0.0;
    Vec3 position;       // eye, metres
    float yaw = 0.0f;    // radians; 0 looks along -Z, growing towards +X; not wrapped
    float pitch = 0.0f;  // radians, positive up
    float sensitivity = MOUSE_SENSITIVITY;
    bool noclip = false;      // free flight (offline only)
    bool first_mouse = true;  // the next mouse_look only takes its reference
    bool f_held = false;      // F was down at the last toggle_noclip
};

// (sin yaw cos pitch, sin pitch, -cos yaw cos pitch): where the eye looks.
Vec3 forward_direction(float yaw, float pitch);
// (cos yaw, 0, sin yaw)
Vec3 right_direction(float yaw);

// Turns by the cursor motion since the last call, keeping the pitch within
// PITCH_LIMIT. After first_mouse the call only takes the cursor as reference,
// so a jump of the cursor between modes does not turn the view.
void mouse_look(CameraController& camera, const InputSnapshot& input);

// A full turn is 65536 steps; a yaw that rounds to a full turn is 0.
std::uint16_t quantize_yaw(float yaw);
// The pitch clamped to PITCH_LIMIT, as a share of pi/2 in 32767 steps.
std::int16_t quantize_pitch(float pitch);

// W, S, A, D and the left Shift (sprint) held now, with the camera's angles.
InputCommand sample_input_command(const CameraController& camera, const InputSnapshot& input);

// Flips noclip once per press of F, however long it is held; true when it flipped.
bool toggle_noclip(CameraController& camera, const InputSnapshot& input);

// Free flight by dt seconds along the view (climbing when looking up), Space
// up and the left Control down, at FLY_SPEED or FLY_SPEED_FAST with the left
// Shift; diagonals are no faster. Ignores collisions and the ground.
void fly_camera(CameraController& camera, const InputSnapshot& input, float dt);

}  // namespace ilvo
