// A folder the layer table does not know.
#include "items/item_stack.h"
