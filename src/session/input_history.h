#pragma once
// The commands the client predicted and the server has not acknowledged yet,
// oldest first, each with the pose its step produced: what a reconciliation
// replays from the server's pose.

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/movement.h"

namespace ilvo {

// 8.5 s of steps at 60 Hz.
constexpr std::size_t INPUT_HISTORY_LENGTH = 512;

struct InputRecord {
    std::uint32_t sequence = 0;
    InputCommand command;
    MoveState pose;  // after the step
    bool operator==(const InputRecord&) const = default;
};

// A ring of fixed capacity: adding to a full history drops the oldest record.
class InputHistory {
public:
    void push(const InputRecord& record);
    void pop_front();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Position 0 is the oldest record.
    InputRecord& operator[](std::size_t position) { return records_[(oldest_ + position) % INPUT_HISTORY_LENGTH]; }
    const InputRecord& operator[](std::size_t position) const {
        return records_[(oldest_ + position) % INPUT_HISTORY_LENGTH];
    }
    const InputRecord& front() const { return (*this)[0]; }

private:
    std::array<InputRecord, INPUT_HISTORY_LENGTH> records_{};
    std::size_t oldest_ = 0;
    std::size_t size_ = 0;
};

}  // namespace ilvo
