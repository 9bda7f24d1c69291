#pragma once
// A master offering a lesson to a player close by, and the pupil taking it
// within the offer's lifetime. The master loses nothing.

#include <chrono>
#include <cstdint>

#include "server/tick/server_clock.h"

namespace ilvo {

struct Server;

// Master and pupil stand at most this far apart, heights included.
constexpr float LESSON_REACH = 4.0f;
constexpr std::chrono::seconds LESSON_OFFER_LIFETIME{30};
// After a lesson, the pupil takes no other for this long.
constexpr std::chrono::seconds LESSON_REST{120};

// The master in slot `master` offers the pupil in slot `pupil` (as the
// request gave it) the lesson the master can teach.
void offer_lesson(Server& server, std::uint16_t master, std::uint16_t pupil, Instant now);

// The pupil takes its pending offer, when it still stands.
void accept_lesson(Server& server, std::uint16_t pupil, Instant now, std::int64_t unix_time);

}  // namespace ilvo
