#include "r8/r8_files.h"
