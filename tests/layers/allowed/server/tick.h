// The server loop uses the core and the connection layer.
#include "game/world.h"
#include "net/connections.h"
