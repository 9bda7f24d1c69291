// The characters stand on the renderer.
#include "renderer/frame.h"
