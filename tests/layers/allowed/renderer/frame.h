// The renderer uses the core and the render modules below it.
#include <vulkan/vulkan.h>
#include "atmosphere/sky.h"
#include "game/world.h"
