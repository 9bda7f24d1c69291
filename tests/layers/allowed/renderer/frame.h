// The renderer uses the core and the render modules below it.
#include "atmosphere/sky.h"
#include "game/world.h"
#include <vulkan/vulkan.h>
