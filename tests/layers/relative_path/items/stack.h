// A path around the module name.
#include "../game/world.h"
