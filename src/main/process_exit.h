#pragma once
// Leaving the process at once, without unwinding: for errors that end the
// run while the embedded server thread may still be running, whose handle
// must not be destroyed while it runs.

namespace ilvo {

// Flushes standard output and standard error, then ends the process with
// `code`; no destructor runs.
[[noreturn]] void leave_process(int code);

}  // namespace ilvo
