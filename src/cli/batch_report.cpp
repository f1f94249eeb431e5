#include "cli/batch_report.h"

#include "cli/terminal_user_interface.h"

namespace ustconv {

namespace {
constexpr int kBarWidth = 30;
}

void BatchReport::ClearBar() {
  if (!bar_drawn_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  bar_drawn_ = false;
}

void BatchReport::DrawBar() {
  if (!show_progress_ || total_ == 0) return;
  const auto filled = static_cast<int>(done_ * kBarWidth / total_);
  std::fprintf(err_, "\r[%-*s] %zu/%zu", kBarWidth, std::string(static_cast<std::size_t>(filled), '#').c_str(), done_,
               total_);
  std::fflush(err_);
  bar_drawn_ = true;
}

void BatchReport::Finished(const BatchItem& item, const BatchResult& result) {
  ClearBar();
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
  done_ = done;
  DrawBar();
}

int BatchReport::Close() {
  ClearBar();
  std::fprintf(out_, "%zu converted, %zu failed\n", converted_, failed_.size());
  std::fflush(out_);
  if (failed_.empty()) return 0;
  std::fputs("ustconv: failed:", err_);
  for (const std::string& source : failed_) std::fprintf(err_, " %s", source.c_str());
  std::fputs("\n", err_);
  return 1;
}

}  // namespace ustconv
