// A rule that would build its own message: the server does that.
#include "server/world_messages.h"
