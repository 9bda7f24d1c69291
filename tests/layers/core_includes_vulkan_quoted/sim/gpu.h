// The movement step with a device in it, the header named in quotes.
#include "vulkan/vulkan.h"
