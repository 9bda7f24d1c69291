#pragma once
// How many processors this process may run on: the affinity mask, which is
// what a container or `taskset` leaves us, rather than the machine's total.

#include <optional>

namespace ilvo {

// None when the system cannot tell.
std::optional<unsigned> available_processors();

}  // namespace ilvo
