/*
 * Prints a batch's results as they come and keeps the tallies for the end. Finished wipes the
 * progress bar before it writes and redraws it afterwards, so the two do not mix on a shared
 * terminal. In JSON form the results are held back until Close, which writes them as one object.
 * Close comes last, and returns 1 if any source failed or was refused.
 */
#include "cli/batch_report.h"

#include "showtext/json.h"
#include "cli/terminal_user_interface.h"

namespace ustconv {

namespace {
constexpr int kBarWidth = 30;
}

void BatchReport::ClearBar() {
  if (!bar_drawn_) return;
  // Returns to the first column and erases to the end of the line, leaving the cursor where the
  // next text starts.
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  bar_drawn_ = false;
}

void BatchReport::DrawBar() {
  if (!show_progress_ || total_ == 0) return;
  // Multiplying first keeps the fraction: 5 of 8 done gives 150 / 8 = 18 marks, where 5 / 8 would
  // already be 0.
  const auto filled = static_cast<int>(done_ * kBarWidth / total_);
  std::fprintf(err_, "\r[%-*s] %zu/%zu", kBarWidth, std::string(static_cast<std::size_t>(filled), '#').c_str(), done_,
               total_);
  std::fflush(err_);
  bar_drawn_ = true;
}

namespace {

std::string JsonResult(const BatchItem& item, const BatchResult& result) {
  std::string json = "{\"source\": " + JsonFileName(item.source);
  json += ", \"destination\": " + (item.destination.empty() ? std::string("null") : JsonFileName(item.destination));
  json += ", \"named_by_batch\": " + std::string(item.named_by_batch ? "true" : "false");
  // A refusal overrides result.status, so a refused source is never reported as a success.
  json += ", \"status\": " + std::to_string(item.refusal.empty() ? result.status : kStatusFailure);
  json += ", \"refusal\": " + (item.refusal.empty() ? std::string("null") : JsonString(item.refusal));
  json += ", \"messages\": [";
  for (std::size_t i = 0; i < result.messages.size(); ++i) {
    if (i > 0) json += ", ";
    json += JsonString(TrimLineBreaks(result.messages[i].text));
  }
  return json + "]}";
}

}  // namespace

void BatchReport::Finished(const BatchItem& item, const BatchResult& result) {
  ClearBar();
  if (form_ == Form::kJson) {
    json_results_.push_back(JsonResult(item, result));
    if (item.refusal.empty() && result.status == kStatusSuccess) {
      ++converted_;
    } else {
      failed_.push_back(item.source);
    }
    DrawBar();
    return;
  }
  if (!item.refusal.empty()) {
    failed_.push_back(item.source);
    std::fprintf(out_, "%s: not converted: %s\n", item.source.c_str(), item.refusal.c_str());
    std::fflush(out_);
    DrawBar();
    return;
  }
  for (const RecordedMessage& message : result.messages) {
    std::fprintf(err_, "%s: %s\n", item.source.c_str(), TrimLineBreaks(message.text).c_str());
  }
  // Flushed before the result line is written to out_, so that on a shared terminal the messages
  // stand above the line they belong to.
  std::fflush(err_);
  if (result.status == kStatusSuccess) {
    ++converted_;
    std::fprintf(out_, "%s -> %s%s\n", item.source.c_str(), item.destination.c_str(),
                 item.named_by_batch ? " (next free show name)" : "");
  } else {
    failed_.push_back(item.source);
    std::fprintf(out_, "%s: failed (status %d)\n", item.source.c_str(), result.status);
  }
  std::fflush(out_);
  DrawBar();
}

void BatchReport::Progress(std::size_t done) {
  // Only this call moves the count; the bar Finished redraws still shows the previous one.
  done_ = done;
  DrawBar();
}

int BatchReport::Close() {
  ClearBar();
  if (form_ == Form::kJson) {
    std::fputs("{\n  \"results\": [", out_);
    for (std::size_t i = 0; i < json_results_.size(); ++i) {
      // The comma goes before each result but the first, so an empty batch still gives a valid
      // array.
      std::fprintf(out_, "%s\n    %s", i == 0 ? "" : ",", json_results_[i].c_str());
    }
    std::fprintf(out_, "\n  ],\n  \"converted\": %zu,\n  \"failed\": %zu\n}\n", converted_, failed_.size());
  } else {
    std::fprintf(out_, "%zu converted, %zu failed\n", converted_, failed_.size());
  }
  std::fflush(out_);
  if (failed_.empty()) return 0;
  std::fputs("ustconv: failed:", err_);
  for (const std::string& source : failed_) std::fprintf(err_, " %s", source.c_str());
  std::fputs("\n", err_);
  return 1;
}

}  // namespace ustconv
