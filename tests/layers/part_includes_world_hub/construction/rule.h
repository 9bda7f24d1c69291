// A part state reaching up to the World hub.
#include "game/world.h"
