#pragma once
// One frame's input as the window reported it when the frame began. Every
// input rule reads this instead of the window, so tests drive the rules with
// snapshots they fill by hand. Key and button codes are GLFW's own numbers,
// which the window adapter copies unchanged.

#include <bitset>

namespace ilvo {

constexpr int KEY_SPACE = 32;
constexpr int KEY_MINUS = 45;
constexpr int KEY_0 = 48;
constexpr int KEY_1 = 49;
constexpr int KEY_9 = 57;
constexpr int KEY_EQUAL = 61;
constexpr int KEY_A = 65;
constexpr int KEY_B = 66;
constexpr int KEY_C = 67;
constexpr int KEY_D = 68;
constexpr int KEY_E = 69;
constexpr int KEY_F = 70;
constexpr int KEY_G = 71;
constexpr int KEY_H = 72;
constexpr int KEY_K = 75;
constexpr int KEY_P = 80;
constexpr int KEY_R = 82;
constexpr int KEY_S = 83;
constexpr int KEY_T = 84;
constexpr int KEY_W = 87;
constexpr int KEY_X = 88;
constexpr int KEY_Y = 89;
constexpr int KEY_Z = 90;
constexpr int KEY_LEFT_BRACKET = 91;
constexpr int KEY_RIGHT_BRACKET = 93;
constexpr int KEY_ESCAPE = 256;
constexpr int KEY_TAB = 258;
constexpr int KEY_PAGE_UP = 266;
constexpr int KEY_PAGE_DOWN = 267;
constexpr int KEY_LEFT_SHIFT = 340;
constexpr int KEY_LEFT_CONTROL = 341;
constexpr int KEY_RIGHT_SHIFT = 344;
constexpr int KEY_RIGHT_CONTROL = 345;
constexpr int KEY_CODE_COUNT = 349;  // one past the highest key code

constexpr int MOUSE_BUTTON_LEFT = 0;
constexpr int MOUSE_BUTTON_RIGHT = 1;
constexpr int MOUSE_BUTTON_COUNT = 8;

enum class CursorMode {
    Free,      // visible, moves over the panels
    Captured,  // hidden and unbounded, turns the camera
};

struct InputSnapshot {
    std::bitset<KEY_CODE_COUNT> keys_held;
    std::bitset<MOUSE_BUTTON_COUNT> buttons_held;
    double cursor_x = 0.0;  // window coordinates
    double cursor_y = 0.0;
    int window_width = 0;  // screen coordinates
    int window_height = 0;
    CursorMode cursor_mode = CursorMode::Free;

    // Codes outside the table (GLFW's "unknown key" among them) are never held.
    bool key_held(int key) const { return key >= 0 && key < KEY_CODE_COUNT && keys_held.test(key); }
    bool button_held(int button) const {
        return button >= 0 && button < MOUSE_BUTTON_COUNT && buttons_held.test(button);
    }
};

}  // namespace ilvo
