// The kit: our stand-in for the GUI kit the programs draw, ask and poll
// through. Include this one header; kit/README.md lists the codes.
#pragma once

#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "kit/core/graphics.h"
#include "kit/core/hardcopy.h"
#include "kit/core/menus.h"
#include "kit/core/messages.h"
#include "kit/core/os.h"
#include "kit/core/pgraphics.h"
#include "kit/core/resources.h"
#include "kit/core/windows.h"
#include "kit/headless/script.h"
