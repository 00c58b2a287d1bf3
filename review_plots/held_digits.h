// The formats that keep the digits a value holds are common to every writer
// of the suite (the control file's too): common/held_digits.h.
#pragma once

#include "common/held_digits.h"
