// What the converter fuzz targets share: quiet sinks, a show held in memory,
// and the checks every conversion must pass whatever its input.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion.h"
#include "support/test_files.h"

namespace ustconv::fuzzing {

using testing::TestFiles;

class SilentMessages final : public MessageSink {
 public:
  void Show(MessageKind, std::string_view) override {}
};

// The importers make their work directory inside TEMP; in memory it needs no
// folder on disk.
inline constexpr const char* kTempDirectory = "/temp";

inline void UseMemoryTemp() { setenv("TEMP", kTempDirectory, 1); }

// What a destination holds before the conversion: a failed one must leave it so.
inline constexpr std::string_view kOldDestination = "an earlier conversion's file\r\n";

[[noreturn]] inline void Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "%s: %s\n", what, path.c_str());
  std::abort();
}

// Every file of `files` other than those named, and any directory: a failed
// or finished conversion leaves nothing of its own behind.
inline void ExpectOnly(const TestFiles& files, const std::vector<std::string>& names) {
  for (const std::string& path : files.Paths()) {
    bool named = false;
    for (const std::string& name : names) named = named || path == name;
    if (!named) Fail("left behind", path);
  }
  for (const std::string& directory : files.Directories()) Fail("left behind", directory);
}

inline std::span<const std::uint8_t> Bytes(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline void ExpectContent(const TestFiles& files, const std::string& path, std::span<const std::uint8_t> expected) {
  if (!files.Holds(path, expected)) Fail("changed", path);
}

// One import of `text` from show.ust into the show of `destinations` (its
// cue file first), over a show that exists already, with the checks above.
// `import` is called with the source, the destination and the files.
template <typename Import>
void ImportAndCheck(std::span<const std::uint8_t> text, const std::vector<std::string>& destinations, Import import) {
  const std::string source = "/shows/show.ust";
  TestFiles files;
  files.Put(source, text);
  for (const std::string& destination : destinations) files.Put(destination, kOldDestination);

  const ConversionStatus status = import(source, destinations.front(), files);

  ExpectContent(files, source, text);
  if (status != kStatusSuccess) {
    for (const std::string& destination : destinations) ExpectContent(files, destination, Bytes(kOldDestination));
  }
  std::vector<std::string> kept = destinations;
  kept.push_back(source);
  ExpectOnly(files, kept);
}

// A show file given to an export: its path and its bytes.
struct ShowFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};

// One export of the show `show` (its cue file first) into show.ust over a
// text that exists already, with the checks above. `convert` is called
// with the source, the destination and the files.
template <typename Export>
void ExportAndCheck(const std::vector<ShowFile>& show, Export convert) {
  const std::string destination = "/shows/show.ust";
  TestFiles files;
  for (const ShowFile& file : show) files.Put(file.path, file.bytes);
  files.Put(destination, kOldDestination);

  const ConversionStatus status = convert(show.front().path, destination, files);

  std::vector<std::string> kept = {destination};
  for (const ShowFile& file : show) {
    ExpectContent(files, file.path, file.bytes);
    kept.push_back(file.path);
  }
  if (status != kStatusSuccess) ExpectContent(files, destination, Bytes(kOldDestination));
  ExpectOnly(files, kept);
}

}  // namespace ustconv::fuzzing
