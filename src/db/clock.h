#pragma once
// The wall-clock time the database stores: whole UNIX seconds, 0 when the
// clock reads before 1970. Nothing below the server loop reads it: every
// operation that stores or compares a time takes it as a parameter, so one
// tick reads the clock once and tests can fix it.

#include <cstdint>

namespace ilvo {

std::int64_t unix_now();

}  // namespace ilvo
