/*
 * Steps a position and wraps it: after 100 comes 10.
 */
#include "commands/progress.h"

namespace ustconv {

void ProgressPosition::Step() {
  value_ += kStep;
  if (value_ > kMaximum) value_ = kMinimum + (value_ - kMaximum);
}

}  // namespace ustconv
