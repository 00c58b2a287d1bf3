#include "editor/e.h"
#include "shared/s.h"
