// A connection layer that knows what an item is.
#include "items/item_stack.h"
