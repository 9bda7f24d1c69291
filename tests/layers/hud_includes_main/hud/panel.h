// The heads-up display may not reach up to the executable that drives it.
#include "main/program.h"
