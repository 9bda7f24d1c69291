/*
 * Flushes both standard streams by hand, since std::_Exit leaves buffered output unwritten.
 */
#include "main/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace ilvo {

void leave_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace ilvo
