#pragma once
// The wall-clock time the database stores: whole UNIX seconds, 0 when the
// clock reads before 1970. Operations that store a time take it as a
// parameter defaulting to this, so tests can fix it.

#include <cstdint>

namespace ilvo {

std::int64_t unix_now();

}  // namespace ilvo
