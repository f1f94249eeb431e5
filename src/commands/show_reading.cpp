#include "commands/show_reading.h"

#include <memory>

#include "binary/memory_files.h"
#include "core/show_names.h"
#include "quill/quill_export.h"
#include "quill/quill_show_text.h"
#include "r8/r8_export.h"
#include "r8/r8_show_text.h"
#include "show/usitt_reader.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

char LowerCaseOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperCaseOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (LowerCaseOf(text[text.size() - end.size() + i]) != end[i]) return false;
  }
  return true;
}

// cXXXY.cue or vXXXY.cue: a letter, four digits and .cue, in either case.
std::optional<char> ShowLetterOf(std::string_view name) {
  if (name.size() != 9 || !EndsWithIgnoringCase(name, ".cue")) return std::nullopt;
  for (std::size_t i = 1; i < 5; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  }
  const char letter = LowerCaseOf(name[0]);
  if (letter != 'c' && letter != 'v') return std::nullopt;
  return letter;
}

// cXXXY or vXXXY before the extension: show XXX.Y, held as XXXY.
std::optional<unsigned> ShowNumberOfName(std::string_view path) {
  const std::string base = BaseNameOf(path);
  if (!IsShowBaseName(kAnyShowLetters, base)) return std::nullopt;
  return static_cast<unsigned>(std::stoul(base.substr(1)));
}

class CollectedMessages final : public MessageSink {
 public:
  void Show(MessageKind, std::string_view text) override { all += text; }
  std::string all;
};

class NoProgress final : public ProgressSink {
 public:
  void Step() override {}
};

// Reads through the caller's files and keeps every destination in memory:
// an export written here reaches no disk.
class DestinationInMemory final : public FileSystem {
 public:
  explicit DestinationInMemory(FileSystem& files) : files_(files) {}
  std::unique_ptr<InputFile> OpenInput(const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure) override {
    return files_.OpenInput(path, size_limit, failure);
  }
  std::unique_ptr<StagedOutput> StageOutput(const std::string& path) override { return memory_.StageOutput(path); }
  std::unique_ptr<OutputFile> CreateWorkFile(const std::string& path) override {
    return memory_.CreateWorkFile(path);
  }
  bool RemoveFile(const std::string& path) override { return memory_.RemoveFile(path); }
  std::optional<std::string> CreateWorkDirectory(const std::string& parent) override {
    return memory_.CreateWorkDirectory(parent);
  }
  bool RemoveWorkDirectory(const std::string& path) override { return memory_.RemoveWorkDirectory(path); }
  bool SameFile(const std::string& first, const std::string& second) override {
    return first == second || files_.SameFile(first, second);
  }
  std::vector<std::string> NamesIn(const std::string& directory) override { return files_.NamesIn(directory); }
  bool Exists(const std::string& path) override { return files_.Exists(path); }

  MemoryFiles& memory() { return memory_; }

 private:
  FileSystem& files_;
  MemoryFiles memory_;
};

// The whole text of an input in text mode; nothing with `failure` set.
std::optional<std::string> ReadText(FileSystem& files, const std::string& path, InputFailure& failure, bool& too_large) {
  std::unique_ptr<InputFile> input = files.OpenInput(path, kMaxShowTextSize, failure);
  if (!input) return std::nullopt;
  ShowTextReader reader(*input);
  std::string text;
  if (input->size_hint() != 0 && input->size_hint() <= kMaxShowTextSize) text.reserve(input->size_hint());
  char buffer[65536];
  for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  too_large = reader.too_large();
  if (reader.failed()) {
    failure = InputFailure::kReadError;
    return std::nullopt;
  }
  if (too_large) {
    failure = InputFailure::kTooLarge;
    return std::nullopt;
  }
  return text;
}

// A message box's text as one line.
std::string OneLine(std::string_view message) {
  std::string line;
  for (char c : message) line += c == '\n' || c == '\r' ? ' ' : c;
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t last = line.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

bool HasShowText(const show::Show& show) {
  return !show.cue_lists.empty() || !show.patch.empty() || !show.console.empty() || !show.manufacturer.empty() ||
         !show.counts.empty() || !show.libraries.empty();
}

}  // namespace

std::optional<ReadForm> ReadFormOf(std::string_view path) {
  const std::string name = FileNameOf(path);
  if (std::optional<char> letter = ShowLetterOf(name)) {
    return *letter == 'c' ? ReadForm::kQuillShow : ReadForm::kR8Show;
  }
  for (std::string_view extension : {".ust", ".asc", ".txt"}) {
    if (name.size() > extension.size() && EndsWithIgnoringCase(name, extension)) return ReadForm::kShowText;
  }
  return std::nullopt;
}

TextDialect DialectOfText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t word_end = i;
    while (word_end < line.size() && line[word_end] != ' ' && line[word_end] != '\t' && line[word_end] != '\r') {
      ++word_end;
    }
    std::string keyword;
    for (std::size_t k = i; k < word_end && keyword.size() < 10; ++k) keyword += UpperCaseOf(line[k]);
    if (keyword.empty() || keyword.starts_with('!')) continue;
    if (keyword == "IDENT") return TextDialect::kUsitt;
    if (keyword == "CONSOLE") {
      std::string console;
      for (std::size_t k = word_end; k < line.size(); ++k) {
        if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r') console += UpperCaseOf(line[k]);
      }
      if (console == "QUILL" || console == "MERIDIAN") return TextDialect::kQuill;
      if (console == "HALCYONR8") return TextDialect::kR8;
      return TextDialect::kUsitt;
    }
    // The CONSOLE line comes with the header, before any cue.
    if (keyword == "CUE" || keyword == "$QLIST" || keyword == "ENDDATA") break;
  }
  return TextDialect::kUsitt;
}

show::Show ReadTextIntoModel(std::string_view text) {
  switch (DialectOfText(text)) {
    case TextDialect::kQuill:
      return quill::ReadShowText(text);
    case TextDialect::kR8:
      return r8::ReadShowText(text);
    case TextDialect::kUsitt:
      break;
  }
  return show::ReadUsittText(text).show;
}

show::FormLimits FormLimitsOf(const show::Show& show) {
  show::FormLimits limits;
  if (!show.from_show_file) return limits;
  if (show.family == "R8") {
    limits.input_patch = false;
    limits.library_labels = false;
    limits.one_percent_channels = false;
  } else if (show.family == "Quill") {
    limits.links = false;
    limits.loops = false;
    limits.spots = 192;
  }
  return limits;
}

ShowReading ReadShowFile(FileSystem& files, const std::string& path) {
  ShowReading reading;
  const std::optional<ReadForm> form = ReadFormOf(path);
  if (!form) {
    reading.error = path + ": not a show file or show text by its name (cXXXY.cue, vXXXY.cue, .ust, .asc, .txt)";
    return reading;
  }
  if (*form == ReadForm::kShowText) {
    InputFailure failure = InputFailure::kCannotOpen;
    bool too_large = false;
    std::optional<std::string> text = ReadText(files, path, failure, too_large);
    if (!text) {
      reading.error = OneLine(DescribeShowTextFailure(failure, path));
      return reading;
    }
    const TextDialect dialect = DialectOfText(*text);
    show::Show show;
    if (dialect == TextDialect::kUsitt) {
      show::UsittReading usitt = show::ReadUsittText(*text);
      if (usitt.show_lines == 0) {
        reading.error = path + ": nothing in the file is show text";
        return reading;
      }
      show = std::move(usitt.show);
    } else {
      show = ReadTextIntoModel(*text);
    }
    if (!HasShowText(show)) {
      reading.error = path + ": nothing in the file is show text";
      return reading;
    }
    show.from_show_file = false;
    show.show_number = ShowNumberOfName(path);
    reading.show = std::move(show);
    return reading;
  }
  // A show file: its own export, into memory, then its dialect.
  DestinationInMemory memory_files(files);
  CollectedMessages messages;
  NoProgress progress;
  const std::string text_path = "\x01memory/show.ust";
  const ConversionStatus status = *form == ReadForm::kQuillShow
                                      ? ExportQuillShow(path, text_path, messages, progress, memory_files)
                                      : ExportR8Show(path, text_path, messages, memory_files);
  reading.messages = std::move(messages.all);
  if (status != kStatusSuccess) {
    reading.error = path + ": " + OneLine(reading.messages);
    if (reading.messages.empty()) reading.error += "cannot be read (status " + std::to_string(status) + ")";
    return reading;
  }
  InputFailure failure = InputFailure::kCannotOpen;
  bool too_large = false;
  std::optional<std::string> text = ReadText(memory_files.memory(), text_path, failure, too_large);
  if (!text) {
    reading.error = path + ": its export could not be read back";
    return reading;
  }
  show::Show show = *form == ReadForm::kQuillShow ? quill::ReadShowText(*text) : r8::ReadShowText(*text);
  show.from_show_file = true;
  show.show_number = ShowNumberOfName(path);
  reading.show = std::move(show);
  return reading;
}

}  // namespace ustconv
