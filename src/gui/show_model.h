// The show model and its helpers, and the family registry that hands them
// out, as the window's files include them: Qt defines `slots` as a keyword
// macro, which would rewrite the model's member of that name.
#pragma once

#pragma push_macro("slots")
#undef slots
#include "commands/families.h"
#include "show/show.h"
#include "show/show_diff.h"
#include "show/show_listing.h"
#include "show/show_values.h"
#pragma pop_macro("slots")
