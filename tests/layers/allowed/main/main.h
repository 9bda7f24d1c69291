// The executable uses everything.
#include "renderer/frame.h"
#include "server/tick.h"
#include "ui/panel.h"
#include <GLFW/glfw3.h>
