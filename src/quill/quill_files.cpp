#include "quill/quill_files.h"
