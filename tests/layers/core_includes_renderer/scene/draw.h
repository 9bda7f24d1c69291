// Scene data with a renderer handle in it.
#include "renderer/frame.h"
