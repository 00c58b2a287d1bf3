#pragma once

#include "viewer/v.h"
