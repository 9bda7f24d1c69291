/*
 * Turns the eye from cursor motion, packs the held movement keys and the view angles into the
 * command sent each simulation step, and moves the eye freely in noclip. mouse_look keeps the
 * previous cursor position in the controller between calls, quantize_yaw and quantize_pitch feed
 * sample_input_command, and toggle_noclip keeps its own press latch in f_held.
 */
#include "main/camera.h"

#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float TAU = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;

}  // namespace

Vec3 forward_direction(float yaw, float pitch) {
    // Scaling the horizontal part by cos pitch keeps the vector unit length: yaw 0, pitch 0 gives
    // (0, 0, -1) and yaw pi/2 gives (1, 0, 0).
    const float cos_pitch = std::cos(pitch);
    return {std::sin(yaw) * cos_pitch, std::sin(pitch), -std::cos(yaw) * cos_pitch};
}

// This is the level forward vector turned a quarter turn: yaw 0 gives (1, 0, 0), at right angles
// to the forward (0, 0, -1).
Vec3 right_direction(float yaw) { return {std::cos(yaw), 0.0f, std::sin(yaw)}; }

void mouse_look(CameraController& camera, const InputSnapshot& input) {
    // On the first call the reference equals the cursor, so dx and dy below are zero and the view
    // does not turn.
    if (camera.first_mouse) {
        camera.first_mouse = false;
        camera.last_cursor_x = input.cursor_x;
        camera.last_cursor_y = input.cursor_y;
    }
    const auto dx = static_cast<float>(input.cursor_x - camera.last_cursor_x);
    const auto dy = static_cast<float>(input.cursor_y - camera.last_cursor_y);
    camera.yaw += dx * camera.sensitivity;
    camera.pitch -= dy * camera.sensitivity;  // moving the mouse up looks up
    // Clamped after every update, so the pitch stays just short of straight up or down.
    camera.pitch = std::fmin(PITCH_LIMIT, std::fmax(-PITCH_LIMIT, camera.pitch));
    camera.last_cursor_x = input.cursor_x;
    camera.last_cursor_y = input.cursor_y;
}

std::uint16_t quantize_yaw(float yaw) {
    float turn = std::fmod(yaw, TAU);
    // fmod keeps the sign of yaw, so a negative turn is lifted into one full turn: yaw -pi/2
    // becomes 3pi/2, or 49152 steps.
    if (turn < 0.0f) turn += TAU;
    const float steps = std::round(turn / TAU * 65536.0f);
    // A turn just under a full one rounds to 65536 steps, which the modulo maps back to 0.
    return static_cast<std::uint16_t>(saturating_cast<std::uint32_t>(steps) % 65536u);
}

std::int16_t quantize_pitch(float pitch) {
    const float clamped = std::clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
    // At the limit 1.55 this gives about 32333 steps.
    return saturating_cast<std::int16_t>(std::round(clamped / HALF_PI * 32767.0f));
}

InputCommand sample_input_command(const CameraController& camera, const InputSnapshot& input) {
    InputCommand command;
    // Each key sets its own bit, so both keys of a pair may be set in the same command.
    if (input.key_held(KEY_W)) command.buttons |= BUTTON_FORWARD;
    if (input.key_held(KEY_S)) command.buttons |= BUTTON_BACK;
    if (input.key_held(KEY_A)) command.buttons |= BUTTON_LEFT;
    if (input.key_held(KEY_D)) command.buttons |= BUTTON_RIGHT;
    if (input.key_held(KEY_LEFT_SHIFT)) command.buttons |= BUTTON_SPRINT;
    command.yaw = quantize_yaw(camera.yaw);
    command.pitch = quantize_pitch(camera.pitch);
    return command;
}

bool toggle_noclip(CameraController& camera, const InputSnapshot& input) {
    // Releasing F clears the latch so the next press can flip again.
    if (!input.key_held(KEY_F)) {
        camera.f_held = false;
        return false;
    }
    // Still held since the last flip: no further flip.
    if (camera.f_held) return false;
    camera.f_held = true;
    camera.noclip = !camera.noclip;
    return true;
}

void fly_camera(CameraController& camera, const InputSnapshot& input, float dt) {
    const Vec3 forward = forward_direction(camera.yaw, camera.pitch);
    const Vec3 right = right_direction(camera.yaw);
    const Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 velocity;
    if (input.key_held(KEY_W)) velocity = velocity + forward;
    if (input.key_held(KEY_S)) velocity = velocity - forward;
    if (input.key_held(KEY_D)) velocity = velocity + right;
    if (input.key_held(KEY_A)) velocity = velocity - right;
    if (input.key_held(KEY_SPACE)) velocity = velocity + up;
    if (input.key_held(KEY_LEFT_CONTROL)) velocity = velocity - up;
    const float length = std::sqrt(dot(velocity, velocity));
    // Zero when no key is held or opposite keys cancel; returning avoids dividing by zero.
    if (length == 0.0f) return;
    const float speed = input.key_held(KEY_LEFT_SHIFT) ? FLY_SPEED_FAST : FLY_SPEED;
    // Dividing by the length makes the step unit length: W with D at pitch 0 has length sqrt 2 and
    // is brought back to 1.
    camera.position.x += velocity.x / length * speed * dt;
    camera.position.y += velocity.y / length * speed * dt;
    camera.position.z += velocity.z / length * speed * dt;
}

}  // namespace ilvo
