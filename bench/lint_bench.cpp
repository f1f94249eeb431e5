// ustconv lint over show texts of several megabytes, as other desks export
// them: plain USITT cues with long channel lists, and a maker's dialect with
// its $ blocks and $$ lines.
#include <benchmark/benchmark.h>

#include <string>

#include "commands/lint.h"

namespace {

// The patch gives channels 1 to 512 a dimmer of the same number, in 64 lines of 8, to match SET
// CHANNELS 512.
std::string PlainText(int cues) {
  std::string text = "IDENT 3:0\nMANUFACTURER Someone\nCONSOLE Desk\nCLEAR ALL\nSET CHANNELS 512\n";
  for (int page = 0; page < 64; ++page) {
    text += "PATCH 1";
    for (int i = 1; i <= 8; ++i) {
      const std::string channel = std::to_string(page * 8 + i);
      text.append(" ").append(channel).append("<").append(channel).append("@FL");
    }
    text += "\n";
  }
  for (int cue = 1; cue <= cues; ++cue) {
    const std::string number = std::to_string(cue);
    text.append("\nCUE ").append(number).append("\nTEXT Scene ").append(number).append(" entrance\nUP 5 1.5\nDOWN 1:05.0\n");
    for (int line = 0; line < 8; ++line) {
      text += "CHAN";
      for (int i = 1; i <= 8; ++i) {
        // Channels within a cue are distinct and ascending, from 7 to 7 * 60 + 56 = 476, so they
        // stay inside the patch; levels run from 0 to 100.
        text.append(" ").append(std::to_string(line * 60 + i * 7)).append("@").append(std::to_string((cue + i) % 101));
      }
      text += "\n";
    }
    text += "$$SPOT 1 1@50 2@60\n";
  }
  return text + "ENDDATA\n";
}

void BM_LintPlainText(benchmark::State& state) {
  // The text is built before the timed loop, so only the lint is measured; the benchmark's
  // argument is the number of cues.
  const std::string text = PlainText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ustconv::LintReport report = ustconv::LintShowText(text);
    // Keeps the compiler from dropping a report that nothing reads.
    benchmark::DoNotOptimize(report);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LintPlainText)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
