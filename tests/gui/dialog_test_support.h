// Test doubles and helpers for the desktop window's tests.
#pragma once

#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/qt_user_interface.h"

namespace ustconv::testing {

// Passes each step on to the real progress window and notes where its bar stands after it.
// The command of a window button's id (1002 to 1005).
inline CommandInfo CommandWithId(int id) {
  for (const CommandInfo& command : AllCommands()) {
    if (command.id == id) return command;
  }
  return AllCommands().front();
}

class RecordingProgress final : public ProgressSink {
 public:
  void Attach(ProgressSink& window, std::vector<int>& values) {
    window_ = &window;
    values_ = &values;
  }
  void Step() override {
    window_->Step();
    const auto* bar = dynamic_cast<QWidget*>(window_)->findChild<QProgressBar*>(QStringLiteral("progress1020"));
    values_->push_back(bar != nullptr ? bar->value() : -1);
  }

 private:
  ProgressSink* window_ = nullptr;
  std::vector<int>* values_ = nullptr;
};

// The Qt user interface with its choosers and message boxes replaced by
// scripted answers; the conversion dialog and the progress window stay real.
class ScriptedUserInterface final : public QtUserInterface {
 public:
  struct SaveRequest {
    std::string filter;
    std::string default_extension;
    std::string initial_name;
  };
  struct Message {
    MessageKind kind;
    std::string text;
  };

  std::optional<std::string> ChooseFileToOpen(std::string_view filter) override {
    open_filters.emplace_back(filter);
    return Next(open_answers);
  }
  std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                              std::string_view initial_name) override {
    save_requests.push_back({std::string(filter), std::string(default_extension), std::string(initial_name)});
    return Next(save_answers);
  }
  void Show(MessageKind kind, std::string_view text) override { messages.push_back({kind, std::string(text)}); }
  ProgressSink& OpenProgressWindow() override {
    ++progress_windows_opened;
    progress_.Attach(QtUserInterface::OpenProgressWindow(), progress_values);
    return progress_;
  }
  std::optional<CommandInfo> ChooseCommandForFile(std::string_view path, const std::vector<CommandInfo>& choices) override {
    command_questions.emplace_back(std::string(path), choices);
    return command_answer;
  }

  std::deque<std::optional<std::string>> open_answers;
  std::deque<std::optional<std::string>> save_answers;
  std::optional<CommandInfo> command_answer;

  std::vector<std::string> open_filters;
  std::vector<SaveRequest> save_requests;
  std::vector<Message> messages;
  std::vector<std::pair<std::string, std::vector<CommandInfo>>> command_questions;
  int progress_windows_opened = 0;
  std::vector<int> progress_values;  // the bar after each step

 private:
  RecordingProgress progress_;

  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

// Acts on the next modal window to open, from inside its event loop: the
// code under test opens it and blocks until it is closed.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget&)> action) : action_(std::move(action)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      timer_.stop();
      answered_ = true;
      action_(*modal);
    });
    timer_.start();
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool answered() const { return answered_; }

 private:
  std::function<void(QWidget&)> action_;
  QTimer timer_;
  bool answered_ = false;
};

}  // namespace ustconv::testing
