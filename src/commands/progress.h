// Where the progress bar stands: 0 to 100 in steps of 10; a step that passes
// the end starts the bar again from its beginning.
#pragma once

namespace ustconv {

class ProgressPosition {
 public:
  static constexpr int kMinimum = 0;
  static constexpr int kMaximum = 100;
  static constexpr int kStep = 10;

  void Step();
  int value() const { return value_; }

 private:
  int value_ = kMinimum;
};

}  // namespace ustconv
