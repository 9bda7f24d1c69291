/*
 * A fixed ring: oldest_ marks position 0 and size_ the count, and each index wraps modulo the
 * capacity.
 */
#include "session/input_history.h"

namespace ilvo {

void InputHistory::push(const InputRecord& record) {
    if (size_ == INPUT_HISTORY_LENGTH) pop_front();
    records_[(oldest_ + size_) % INPUT_HISTORY_LENGTH] = record;
    ++size_;
}

void InputHistory::pop_front() {
    if (size_ == 0) return;
    oldest_ = (oldest_ + 1) % INPUT_HISTORY_LENGTH;
    --size_;
}

}  // namespace ilvo
