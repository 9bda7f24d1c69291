// The render modules use the core and one another.
#include "renderer/frame.h"
