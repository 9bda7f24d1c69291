// A catalogue that knows a panel.
#include "ui/panel.h"
