// The movement step with a device in it.
#include <vulkan/vulkan.h>
