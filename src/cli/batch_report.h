// What a batch of conversions prints: one result line per source and a
// summary on standard output (or, as JSON, one object with every result and
// its messages), the converters' messages and the failed sources on standard
// error, and a progress bar on standard error when it is a terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/batch.h"

namespace ustconv {

class BatchReport {
 public:
  enum class Form { kLines, kJson };

  BatchReport(std::FILE* out, std::FILE* err, bool show_progress, std::size_t total, Form form = Form::kLines)
      : out_(out), err_(err), show_progress_(show_progress), total_(total), form_(form) {}

  // The result line of one source, refused or converted.
  void Finished(const BatchItem& item, const BatchResult& result);
  void Progress(std::size_t done);
  // The summary line (or the JSON object), and the failed sources on
  // standard error; the exit status.
  int Close();

 private:
  void ClearBar();
  void DrawBar();

  std::FILE* out_;
  std::FILE* err_;
  bool show_progress_;
  std::size_t total_;
  std::size_t done_ = 0;
  bool bar_drawn_ = false;
  Form form_;
  std::size_t converted_ = 0;
  std::vector<std::string> failed_;
  std::vector<std::string> json_results_;  // one object per source, in source order
};

}  // namespace ustconv
