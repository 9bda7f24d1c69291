#pragma once
// Ctrl+C and the system's request to end (SIGINT, SIGTERM) take the way out
// that Escape takes: the frame loop ends at its next pass and the shutdown
// runs, the hosted server's final save included. A second one while that
// runs ends the process at once, by that signal's default action.

namespace ilvo {

// Installs the handlers for the whole process; call once, before the run.
void catch_stop_signals();

// True once SIGINT or SIGTERM has arrived.
bool stop_signalled();

}  // namespace ilvo
