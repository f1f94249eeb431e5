#include "r8/r8_levels.h"
