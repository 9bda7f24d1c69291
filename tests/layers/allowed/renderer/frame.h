// The render modules use the core and one another.
#include "characters/skeleton.h"
#include "game/world.h"
#include <vulkan/vulkan.h>
