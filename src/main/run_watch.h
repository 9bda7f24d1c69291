#pragma once
// A watch over the points of a run, told each as it is reached: "frame" at
// the start of every pass of the frame loop and "teardown" as the shutdown
// begins. Empty in the game; a test program throws from it to see an
// exception at that point end the run as an error of the frame loop does.

#include <functional>
#include <string_view>

namespace ilvo {

using RunWatch = std::function<void(std::string_view point)>;

}  // namespace ilvo
