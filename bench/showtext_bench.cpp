// The in-process pieces that every line and value of a show passes through:
// the scanner over a show text, number parsing, value formatting, the show
// text writer, the packing and unpacking of R8 levels, and both imports
// reading texts of nothing but one filler byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_writer.h"
#include "quill/quill_import.h"
#include "quill/quill_show_text.h"
#include "r8/r8_import.h"
#include "r8/r8_levels.h"
#include "r8/r8_show_text.h"
#include "showtext/formatting.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"
#include "support/test_files.h"

namespace {

// Lines as the exporters write them: channel and spot entries, times, texts.
std::string SampleText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    switch (i % 4) {
      case 0: text += "  CHAN       0001@100 0023@050 0345@075 0678@001 1000@099\n"; break;
      case 1: text += "CHAN     01@100 02@50 03@75 04@10 05@20 06@30 07@40 08@60 09@70 \n"; break;
      case 2: text += "  $$SPOT  07 01@100  05@050  06@050  21@075  22@025  \n"; break;
      default: text += "  UP         12.5 , 1:30.5\n"; break;
    }
  }
  return text;
}

// Cue blocks as each dialect writes them, 1 000 cues of 40 channels, spots
// and a part.
std::string DialectCues(bool quill) {
  std::string text = quill ? "CONSOLE\t QUILL\nSET CHANNELS   512\n" : "CONSOLE\tHALCYONR8\nSET CHANNELS   512\n";
  for (int cue = 1; cue <= 1000; ++cue) {
    const std::string number = std::to_string(cue / 10) + "." + std::to_string(cue % 10);
    if (quill) {
      text += "\n$QLIST\t01\nCUE   \t" + number;
      for (int line = 0; line < 4; ++line) text += "\nCHAN     01@100 02@50 03@75 04@10 05@20 06@30 07@40 08@60 09@70 ";
      text += "\n$$SPOT 07  01@100 05@50 06@50 18@75 19@25 \nPART  1\nCHAN     10@55 \n$$PTIME    2.0  ,  0.0 \n";
      text += "TEXT    A cue\nUP      5.0 , 0.0\nDOWN    3.0 , 0.0\n$$DELAY 0.0\n$$LOOP  0.0 , H0\nLINK    0.0\n";
    } else {
      text += "\n\n$QLIST   1\nCUE        " + number + "\n  TEXT       A cue\n  UP         5.0 , 0.0\n";
      text += "  DOWN       3.0 , 0.0\n  LINK       0.0\n  $$DELAY    0.0\n  $$LOOP     0.0 , H0\n";
      for (int line = 0; line < 8; ++line) text += "\n  CHAN       0001@100 0023@050 0345@075 0400@001 0500@099";
      text += "\n  $$SPOT  07 01@100  05@050  06@050  21@075  22@025  \n  PART 1\n  $$PTIME    2.0   0.0";
    }
  }
  return text;
}

// The show model from each dialect's text, and back.
void BM_ReadShowText(benchmark::State& state) {
  const bool quill = state.range(0) == 0;
  const std::string text = DialectCues(quill);
  for (auto _ : state) {
    ustconv::show::Show show = quill ? ustconv::quill::ReadShowText(text) : ustconv::r8::ReadShowText(text);
    benchmark::DoNotOptimize(show.cue_lists.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(quill ? "Quill" : "R8");
}
BENCHMARK(BM_ReadShowText)->Arg(0)->Arg(1);

void BM_WriteShowText(benchmark::State& state) {
  const bool quill = state.range(0) == 0;
  const std::string text = DialectCues(quill);
  const ustconv::show::Show show = quill ? ustconv::quill::ReadShowText(text) : ustconv::r8::ReadShowText(text);
  std::size_t written = 0;
  for (auto _ : state) {
    written = (quill ? ustconv::quill::WriteShowText(show) : ustconv::r8::WriteShowText(show)).text.size();
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
  state.SetLabel(quill ? "Quill" : "R8");
}
BENCHMARK(BM_WriteShowText)->Arg(0)->Arg(1);

// The scanner's work per line (read, split, upper-cased) over a text fed as
// the importers feed a file. The text is fed through a file held in memory
// and its text-mode reader, so the figure also holds the reader's pass over
// each byte (line ends and Ctrl-Z) and the copy into the scanner's buffer:
// about half as much again as the scanner's own work on this text.
void BM_ScanLines(benchmark::State& state) {
  const std::string text = SampleText(4000);
  ustconv::testing::TestFiles files;
  files.Put("show.ust", text);
  ustconv::TextScanner scanner;
  const bool stop = false;
  std::size_t tokens = 0;
  for (auto _ : state) {
    ustconv::InputFailure failure;
    std::unique_ptr<ustconv::InputFile> input = files.OpenInput("show.ust", ustconv::kMaxShowTextSize, failure);
    ustconv::ShowTextReader reader(*input);
    scanner.Feed(reader, stop, [&] {
      scanner.ReadAndSplitLine();
      scanner.UpperCaseTokens();
      tokens += scanner.token_count();
      return ustconv::kStatusSuccess;
    });
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanLines);

// The importers' readers of a value, each over tokens of every form.
void BM_ReadValues(benchmark::State& state) {
  const std::vector<std::string_view> tokens = {"0345", "100", "12.5", "H80", "1:30.5"};
  for (auto _ : state) {
    for (std::string_view token : tokens) {
      benchmark::DoNotOptimize(ustconv::ReadWholeNumber(token));
      benchmark::DoNotOptimize(ustconv::ReadLevel(token));
      benchmark::DoNotOptimize(ustconv::ReadTime(token));
      benchmark::DoNotOptimize(ustconv::ReadCueNumber(token));
      benchmark::DoNotOptimize(ustconv::ParseCueNumber(token));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens.size()));
}
BENCHMARK(BM_ReadValues);

void BM_FormatValues(benchmark::State& state) {
  char text[16];
  std::uint16_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ustconv::PutOneDecimal(text, value));
    benchmark::DoNotOptimize(ustconv::PutTime(text, value));
    benchmark::DoNotOptimize(ustconv::PutDecimal(text, value & 0x3FF, 4));
    benchmark::DoNotOptimize(ustconv::LevelToPercent(value & 0xFF));
    ++value;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatValues);

// Takes the text and keeps nothing.
class NullOutput final : public ustconv::OutputFile {
 public:
  void Write(std::span<const std::uint8_t>) override {}
  bool Finish() override { return true; }
};

void BM_PrintEntries(benchmark::State& state) {
  NullOutput out;
  ustconv::ShowTextWriter writer(out);
  unsigned n = 0;
  for (auto _ : state) {
    writer.Print(" %04d@%03d", n & 0x3FF, n % 101);
    writer.Print("%02d@%02d ", n % 99, n % 101);
    if (n % 5 == 0) writer.Write("\n  CHAN      ");
    ++n;
  }
  writer.Close();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2));
}
BENCHMARK(BM_PrintEntries);

// A cue of 1000 channels (every third set) and 128 spots of all four classes.
void BM_PackAndUnpackR8Levels(benchmark::State& state) {
  using namespace ustconv::r8;
  R8Counts counts;
  counts.channels = 1000;
  counts.scrollers = 24;
  counts.small_spots = counts.medium_spots = counts.large_spots = counts.extended_spots = 32;
  const R8Layout layout = ComputeR8Layout(counts);
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  for (std::size_t i = 0; i < levels.size(); i += 3) levels[i] = static_cast<std::uint8_t>(1 + i % 250);
  std::vector<std::uint8_t> unpacked(layout.level_buffer_size);
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    LevelRecord record;
    PackR8Levels(layout, levels, record, R8RecordKind::kCue);
    bytes.clear();
    ustconv::ByteWriter writer(bytes);
    WriteLevelRecord(writer, record);
    std::fill(unpacked.begin(), unpacked.end(), 0);
    UnpackR8Record(layout, bytes, unpacked);
    benchmark::DoNotOptimize(unpacked.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PackAndUnpackR8Levels);

class SilentMessages final : public ustconv::MessageSink {
 public:
  void Show(ustconv::MessageKind, std::string_view) override {}
};

// 8 MB of one byte as a show text, imported in memory by either family:
// blanks make one long line, NUL bytes and line breaks one empty line each
// (a NUL ends a line as a line break does). Each costs about the same.
template <bool kQuill>
void BM_ImportFillerText(benchmark::State& state) {
  const std::string text(8 << 20, static_cast<char>(state.range(0)));
  setenv("TEMP", "/temp", 1);  // the work directory, in memory too
  for (auto _ : state) {
    ustconv::testing::TestFiles files;
    files.Put("/shows/filler.ust", text);
    SilentMessages messages;
    ustconv::ImportAccount account;
    const auto status = kQuill ? ustconv::quill::Import("/shows/filler.ust", "/shows/c0011.cue", messages, account, files)
                               : ustconv::r8::Import("/shows/filler.ust", "/shows/v0011.cue", messages, account, files);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(account.lines());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImportFillerText<true>)->Name("BM_QuillImportFillerText")->Arg(' ')->Arg('\0')->Arg('\n');
BENCHMARK(BM_ImportFillerText<false>)->Name("BM_R8ImportFillerText")->Arg(' ')->Arg('\0')->Arg('\n');

}  // namespace
