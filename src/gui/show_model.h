// The show model as the window's files include it: Qt defines `slots` as a
// keyword macro, which would rewrite the model's member of that name.
#pragma once

#pragma push_macro("slots")
#undef slots
#include "show/show.h"
#pragma pop_macro("slots")
