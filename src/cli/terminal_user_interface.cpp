/*
 * Answers the command flow's questions from values fixed at construction, and draws progress and
 * messages on C streams. The flow opens a progress window, steps it and closes it; messages may
 * come in between. Bar and messages can share a terminal, so the bar's line is erased before a
 * message is handled.
 */
#include "cli/terminal_user_interface.h"

namespace ustconv {

namespace {
constexpr int kBarWidth = 20;
}

void TerminalProgress::Step() {
  position_.Step();
  if (!visible_) return;
  // Integer division rounds down: half of the maximum fills 10 of the 20 places, and the last
  // place fills only at the maximum. The format pads the rest with blanks, so each redraw covers
  // the one before.
  int filled = position_.value() * kBarWidth / ProgressPosition::kMaximum;
  std::fprintf(out_, "\r[%-*s] %3d%%", kBarWidth, std::string(static_cast<std::size_t>(filled), '#').c_str(),
               position_.value());
  std::fflush(out_);
  drawn_ = true;
}

// Erases only a bar that is on screen, so a hidden or already erased one writes no escape codes,
// and a second call does nothing. A later Step draws the bar again.
void TerminalProgress::Finish() {
  if (drawn_) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
  }
  drawn_ = false;
}

TerminalUserInterface::TerminalUserInterface(std::string source, std::optional<std::string> destination,
                                             std::FILE* information, std::FILE* err, bool show_progress)
    : source_(std::move(source)),
      destination_(std::move(destination)),
      out_(information),
      err_(err),
      show_progress_(show_progress) {}

std::optional<std::string> TerminalUserInterface::ChooseFileToOpen(std::string_view) { return source_; }

std::optional<std::string> TerminalUserInterface::ChooseFileToSave(std::string_view, std::string_view,
                                                                   std::string_view) {
  return destination_;
}

bool TerminalUserInterface::RunConversionDialog(ConversionDialog& dialog) {
  if (destination_) dialog.destination_path = *destination_;
  return true;
}

// The returned reference is valid until the window is closed or opened again.
ProgressSink& TerminalUserInterface::OpenProgressWindow() { return progress_.emplace(err_, show_progress_); }

void TerminalUserInterface::CloseProgressWindow() {
  if (progress_) progress_->Finish();
  progress_.reset();
}

void TerminalUserInterface::Show(MessageKind kind, std::string_view text) {
  if (progress_) progress_->Finish();
  std::FILE* stream = kind == MessageKind::kInformation ? out_ : err_;
  if (stream == nullptr) return;
  std::string line = TrimLineBreaks(text);
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
}

// Text made only of line breaks becomes empty.
std::string TrimLineBreaks(std::string_view text) {
  auto is_break = [](char c) { return c == '\n' || c == '\r'; };
  while (!text.empty() && is_break(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_break(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace ustconv
