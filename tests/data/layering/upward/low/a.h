#pragma once
#include <string>
#include "high/b.h"
