#pragma once

#include "shared/s.h"
