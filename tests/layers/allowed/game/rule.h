// Rules use the parts below them.
#include "construction/piece_catalog.h"
#include "protocol/client_messages.h"
