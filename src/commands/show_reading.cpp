#include "commands/show_reading.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "binary/memory_files.h"
#include "core/ascii_case.h"
#include "core/show_names.h"
#include "show/usitt_reader.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {


bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (LowerCaseOf(text[text.size() - end.size() + i]) != end[i]) return false;
  }
  return true;
}

// cXXXY.cue or vXXXY.cue: a family's letter, four digits and .cue, in either case.
const ShowFamily* ShowFamilyOf(std::string_view name) {
  if (name.size() != 9 || !EndsWithIgnoringCase(name, ".cue")) return nullptr;
  for (std::size_t i = 1; i < 5; ++i) {
    if (name[i] < '0' || name[i] > '9') return nullptr;
  }
  return FamilyOfShowName(name);
}

// cXXXY or vXXXY before the extension: show XXX.Y, held as XXXY.
std::optional<unsigned> ShowNumberOfName(std::string_view path) {
  const std::string base = BaseNameOf(path);
  if (!IsShowBaseName(AllShowLetters(), base)) return std::nullopt;
  return static_cast<unsigned>(std::stoul(base.substr(1)));
}

class CollectedMessages final : public MessageSink {
 public:
  void Show(MessageKind, std::string_view text) override { all += text; }
  std::string all;
};

// Told of a text as an export writes it.
class TextWatcher {
 public:
  // After each write: the text so far.
  virtual void Written(std::string_view text) = 0;
  // Before the text may move in memory: nothing may look at it after this.
  virtual void Moving() = 0;

 protected:
  ~TextWatcher() = default;
};

// A destination held in a string of the caller's.
class StringOutput final : public StagedOutput {
 public:
  StringOutput(std::string& into, TextWatcher* watcher) : into_(into), watcher_(watcher) {}
  void Write(std::span<const std::uint8_t> bytes) override {
    if (watcher_ != nullptr && into_.size() + bytes.size() > into_.capacity()) watcher_->Moving();
    into_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (watcher_ != nullptr) watcher_->Written(into_);
  }
  bool Finish() override { return true; }
  bool Commit() override { return true; }

 private:
  std::string& into_;
  TextWatcher* watcher_;
};

// Reads through the caller's files and keeps the export's destination in
// memory: an export written here reaches no disk.
class DestinationInMemory final : public FileSystem {
 public:
  explicit DestinationInMemory(FileSystem& files) : files_(files) {}
  std::unique_ptr<InputFile> OpenInput(const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure) override {
    return files_.OpenInput(path, size_limit, failure);
  }
  std::unique_ptr<StagedOutput> StageOutput(const std::string&) override {
    text_.clear();
    return std::make_unique<StringOutput>(text_, watcher_);
  }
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
  FileFacts Examine(const std::string& path) override { return files_.Examine(path); }
  bool CreateExclusively(const std::string& path) override { return memory_.CreateExclusively(path); }

  // What the export wrote, as it would be on disk.
  std::string& text() { return text_; }
  // Room for a text of about `size` bytes, so that it is not copied as it grows.
  void Expect(std::size_t size) { text_.reserve(size); }
  void Watch(TextWatcher* watcher) { watcher_ = watcher; }

 private:
  FileSystem& files_;
  MemoryFiles memory_;
  std::string text_;
  TextWatcher* watcher_ = nullptr;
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

// A line starts at `at` whose keyword is `keyword` (upper case, then a
// separator or the line end), in any case of letters.
bool LineStartsWith(std::string_view text, std::size_t at, std::string_view keyword) {
  if (text.size() - at < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (UpperCaseOf(text[at + i]) != keyword[i]) return false;
  }
  const std::size_t after = at + keyword.size();
  return after == text.size() || IsTokenSeparator(text[after]) || text[after] == '\n' || text[after] == '\r';
}

// Where the text's data ends: at its first ENDDATA line (blanks before the
// keyword allowed), else at its end.
std::size_t EndOfData(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = start;
    while (at < text.size() && IsTokenSeparator(text[at])) ++at;
    if (at < text.size() && UpperCaseOf(text[at]) == 'E' && LineStartsWith(text, at, "ENDDATA")) return start;
    const void* line_end = std::memchr(text.data() + start, '\n', text.size() - start);
    if (line_end == nullptr) break;
    start = static_cast<std::size_t>(static_cast<const char*>(line_end) - text.data()) + 1;
  }
  return text.size();
}

// Puts the show of a piece of a text after the show of the text before it.
void AppendPiece(show::Show& show, show::Show piece) {
  for (show::CueList& list : piece.cue_lists) {
    auto same = std::find_if(show.cue_lists.begin(), show.cue_lists.end(),
                             [&](const show::CueList& l) { return l.number == list.number; });
    if (same == show.cue_lists.end()) {
      show.cue_lists.push_back(std::move(list));
    } else {
      same->cues.insert(same->cues.end(), std::make_move_iterator(list.cues.begin()),
                        std::make_move_iterator(list.cues.end()));
    }
  }
  // What a piece holds besides cues (libraries, and any header line after
  // the first cue) comes after what the pieces before it hold.
  auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(show.libraries, piece.libraries);
  append(show.counts, piece.counts);
  append(show.patch, piece.patch);
  append(show.scroller_patch, piece.scroller_patch);
  append(show.scroller_to_channel, piece.scroller_to_channel);
  append(show.input_to_channel, piece.input_to_channel);
  append(show.spot_xy, piece.spot_xy);
  append(show.devices, piece.devices);
  append(show.spot_patch, piece.spot_patch);
  auto later_text = [](std::string& to, std::string& from) {
    if (!from.empty()) to = std::move(from);
  };
  later_text(show.manufacturer, piece.manufacturer);
  later_text(show.console, piece.console);
  later_text(show.play_text, piece.play_text);
  if (piece.disk_version) show.disk_version = piece.disk_version;
  for (auto [to, from] : {std::pair{&show.channels, piece.channels}, {&show.dimmers, piece.dimmers},
                          {&show.scrollers, piece.scrollers}, {&show.frames, piece.frames},
                          {&show.spots, piece.spots}, {&show.inputs, piece.inputs}}) {
    if (from != 0) *to = from;
  }
}

// Texts this large are read in pieces on several threads.
constexpr std::size_t kPieceSize = std::size_t{2} << 20;

// The show of a dialect text read in pieces that each start at a $QLIST
// line (a cue's first line in both dialects), one thread a piece, put
// together in the order of the text. A reader keeps nothing across a
// $QLIST line but the show itself, so the pieces give the show of the
// whole text.
template <typename Reader>
show::Show ReadInPieces(std::string_view text, Reader read) {
  text = text.substr(0, EndOfData(text));
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  const std::size_t pieces_wanted = std::min(threads, text.size() / kPieceSize + 1);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t k = 1; k < pieces_wanted; ++k) {
    std::size_t at = std::max(start, text.size() / pieces_wanted * k);
    std::size_t cut = std::string_view::npos;
    while ((at = text.find("\n$QLIST", at)) != std::string_view::npos) {
      if (LineStartsWith(text, at + 1, "$QLIST")) {
        cut = at + 1;
        break;
      }
      at += 1;
    }
    if (cut == std::string_view::npos) break;
    pieces.push_back(text.substr(start, cut - start));
    start = cut;
  }
  pieces.push_back(text.substr(start));
  if (pieces.size() == 1) return read(pieces[0]);

  std::vector<std::future<show::Show>> later;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    later.push_back(std::async(std::launch::async, [&read, piece = pieces[k]] { return read(piece); }));
  }
  show::Show show = read(pieces[0]);
  for (std::future<show::Show>& piece : later) AppendPiece(show, piece.get());
  return show;
}

using DialectReader = std::function<show::Show(std::string_view)>;

// Reads an export's text in pieces while the export is still writing it:
// each time a piece's worth more has been written, the text up to the next
// $QLIST line goes to a thread of its own. Finish reads the rest and puts
// the pieces together.
class ReadingWhileWritten final : public TextWatcher {
 public:
  // Small enough that the last piece is read soon after the export ends.
  static constexpr std::size_t kWrittenPieceSize = std::size_t{1} << 20;

  explicit ReadingWhileWritten(DialectReader read) : read_(read) {}
  ReadingWhileWritten(const ReadingWhileWritten&) = delete;
  ReadingWhileWritten& operator=(const ReadingWhileWritten&) = delete;
  ~ReadingWhileWritten() { Moving(); }

  void Written(std::string_view text) override {
    if (stopped_) return;
    while (text.size() > start_ + kWrittenPieceSize) {
      std::size_t at = std::max(searched_, start_ + kWrittenPieceSize);
      std::size_t cut = std::string_view::npos;
      while ((at = text.find("\n$QLIST", at)) != std::string_view::npos) {
        // What follows the keyword must be written to tell it whole.
        if (at + 1 + 6 >= text.size()) break;
        if (LineStartsWith(text, at + 1, "$QLIST")) {
          cut = at + 1;
          break;
        }
        ++at;
      }
      if (cut == std::string_view::npos) {
        searched_ = at == std::string_view::npos ? text.size() - std::min<std::size_t>(text.size(), 7) : at;
        return;
      }
      pieces_.push_back({start_, std::async(std::launch::async, read_, text.substr(start_, cut - start_))});
      start_ = cut;
      searched_ = cut;
    }
  }

  void Moving() override {
    stopped_ = true;
    for (Piece& piece : pieces_) piece.show.wait();
  }

  show::Show Finish(std::string_view text) {
    Moving();
    const std::size_t end = EndOfData(text);
    std::optional<show::Show> show;
    for (Piece& piece : pieces_) {
      show::Show read = piece.show.get();
      if (piece.start != 0 && piece.start >= end) continue;  // after ENDDATA
      if (show) {
        AppendPiece(*show, std::move(read));
      } else {
        show = std::move(read);
      }
    }
    if (!show || start_ < end) {
      show::Show rest = ReadInPieces(text.substr(start_), read_);
      if (show) {
        AppendPiece(*show, std::move(rest));
      } else {
        show = std::move(rest);
      }
    }
    pieces_.clear();
    return std::move(*show);
  }

 private:
  struct Piece {
    std::size_t start;
    std::future<show::Show> show;
  };
  DialectReader read_;
  bool stopped_ = false;
  std::size_t start_ = 0;     // where the next piece starts
  std::size_t searched_ = 0;  // no $QLIST line starts between start_ + kWrittenPieceSize and here
  std::vector<Piece> pieces_;
};

bool HasShowText(const show::Show& show) {
  return !show.cue_lists.empty() || !show.patch.empty() || !show.console.empty() || !show.manufacturer.empty() ||
         !show.counts.empty() || !show.libraries.empty();
}

}  // namespace

std::optional<ShowForm> ReadFormOf(std::string_view path) {
  const std::string name = FileNameOf(path);
  if (const ShowFamily* family = ShowFamilyOf(name)) return ShowForm{family};
  if (IsShowTextFile(name)) return ShowForm{};
  return std::nullopt;
}

const ShowFamily* DialectOfText(std::string_view text) {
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
    if (keyword == "IDENT") return nullptr;
    if (keyword == "CONSOLE") {
      std::string console;
      for (std::size_t k = word_end; k < line.size(); ++k) {
        if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r') console += UpperCaseOf(line[k]);
      }
      for (const ShowFamily* family : Families()) {
        if (family->IsConsoleName(console)) return family;
      }
      return nullptr;
    }
    // The CONSOLE line comes with the header, before any cue.
    if (keyword == "CUE" || keyword == "$QLIST" || keyword == "ENDDATA") break;
  }
  return nullptr;
}

show::Show ReadTextIntoModel(std::string_view text) {
  if (const ShowFamily* family = DialectOfText(text)) {
    return ReadInPieces(text, [family](std::string_view piece) { return family->ReadShowText(piece); });
  }
  return show::ReadUsittText(text).show;
}

show::FormLimits FormLimitsOf(const show::Show& show) {
  if (!show.from_show_file) return {};
  const ShowFamily* family = FamilyNamed(show.family);
  return family != nullptr ? family->Limits() : show::FormLimits{};
}

ShowReading ReadShowFile(FileSystem& files, const std::string& path) {
  ShowReading reading;
  const std::optional<ShowForm> form = ReadFormOf(path);
  if (!form) {
    reading.error =
        path + ": not a show file or show text by its name (" + ShowNamePatterns(".cue") + ", .ust, .asc, .txt)";
    return reading;
  }
  if (form->is_text()) {
    InputFailure failure = InputFailure::kCannotOpen;
    bool too_large = false;
    std::optional<std::string> text = ReadText(files, path, failure, too_large);
    if (!text) {
      reading.error = OneLine(DescribeShowTextFailure(failure, path));
      return reading;
    }
    show::Show show;
    if (DialectOfText(*text) == nullptr) {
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
  {
    // The text takes less than twice the bytes of the cue file.
    InputFailure ignored;
    if (std::unique_ptr<InputFile> cue_file = files.OpenInput(path, kMaxShowFileSize, ignored)) {
      const std::uint64_t size = std::min<std::uint64_t>(cue_file->size_hint(), std::uint64_t{1} << 30);
      memory_files.Expect(static_cast<std::size_t>(size) * 2 + 65536);
    }
  }
  // The text is read into the model while the export writes it.
  const ShowFamily& family = *form->family;
  ReadingWhileWritten model_reading([&family](std::string_view piece) { return family.ReadShowText(piece); });
  memory_files.Watch(&model_reading);
  CollectedMessages messages;
  NoProgress progress;
  const std::string text_path = "\x01memory/show.ust";
  ImportAccount unused;
  const ConversionStatus status =
      family.Export(ConversionRun{path, text_path, messages, progress, unused}, memory_files);
  reading.messages = std::move(messages.all);
  if (status != kStatusSuccess) {
    reading.error = path + ": " + OneLine(reading.messages);
    if (reading.messages.empty()) reading.error += "cannot be read (status " + std::to_string(status) + ")";
    return reading;
  }
  // The export's own text needs no text mode: it has no Ctrl-Z and no lone
  // CR, and the dialect readers end a line at its CR.
  const std::string_view text = memory_files.text();
  show::Show show = model_reading.Finish(text);
  show.from_show_file = true;
  show.show_number = ShowNumberOfName(path);
  reading.show = std::move(show);
  return reading;
}

}  // namespace ustconv
