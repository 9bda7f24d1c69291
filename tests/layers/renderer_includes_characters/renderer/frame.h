// The renderer may not reach up to the characters it draws.
#include "characters/skeleton.h"
