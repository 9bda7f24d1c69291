// The heads-up display reads the session and draws with the user interface.
#include "session/client_state.h"
#include "ui/ui_batch.h"
