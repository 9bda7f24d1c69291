#pragma once
// The fixed UNIX time the tests hand to operations that store or compare a time.

#include <cstdint>

namespace ilvo::test {

constexpr std::int64_t TEST_NOW = 1'700'000'000;

}  // namespace ilvo::test
