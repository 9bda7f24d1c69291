/*
 * Removes and returns the front event of a queue, or nothing when it is empty.
 */
#include "net/connections.h"

namespace ilvo {

std::optional<ServerEvent> take_event(std::deque<ServerEvent>& events) {
    if (events.empty()) return std::nullopt;
    ServerEvent event = events.front();
    events.pop_front();
    return event;
}

}  // namespace ilvo
