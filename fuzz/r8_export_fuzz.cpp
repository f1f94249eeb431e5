// Fuzz target of the R8 export: the input becomes the four files of a show
// (cue, patch, library and mix file) in memory, which are then exported. The
// export must leave the show as it was and, when it fails, the text it would
// replace.
//
// Input: one mode byte, then (in mode bit 0) six u16 layout counts that give
// every file a consistent sheader, then four u16 lengths, then the bodies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "binary/byte_reader.h"
#include "binary/byte_writer.h"
#include "fuzz_support.h"
#include "r8/r8_export.h"
#include "r8/r8_files.h"
#include "r8/r8_levels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ustconv;
  ByteReader input(std::span<const std::uint8_t>(data, size));
  const std::uint8_t mode = input.ReadU8();

  r8::R8FileHeader header;
  if (mode & 1) {
    // Small counts keep the layouts within what the files can hold.
    header.channels = input.ReadU16LittleEndian() % 600;
    header.scrollers = input.ReadU16LittleEndian() % 40;
    header.small_spots = input.ReadU16LittleEndian() % 300;
    header.medium_spots = static_cast<std::uint8_t>(input.ReadU16LittleEndian() % 40);
    header.large_spots = input.ReadU16LittleEndian() % 300;
    header.extended_spots = input.ReadU16LittleEndian() % 40;
    header.spots = static_cast<std::uint16_t>(header.small_spots + header.medium_spots + header.large_spots +
                                              header.extended_spots);
    header.dimmers = header.channels;
    header.table_set_code = (mode & 2) ? 21 : 13;
    header.level_buffer_size = static_cast<std::uint16_t>(r8::ComputeR8Layout(r8::CountsOf(header)).level_buffer_size);
  }

  std::vector<std::uint8_t> files[4];
  std::uint16_t lengths[4];
  for (auto& length : lengths) length = input.ReadU16LittleEndian();
  for (int i = 0; i < 4; ++i) {
    if (mode & 1) {
      ByteWriter writer(files[i]);
      r8::R8FileHeader file_header = header;
      if (i == 1) file_header.file_word = r8::PatchContentFlags(header);
      r8::WriteFileHeader(writer, file_header);
    }
    const auto body = input.ReadBytes(std::min<std::size_t>(lengths[i], input.remaining()));
    files[i].insert(files[i].end(), body.begin(), body.end());
  }

  const std::string base = "/shows/v0011";
  const std::vector<fuzzing::ShowFile> show = {
      {base + ".cue", files[0]}, {base + ".pat", files[1]}, {base + ".lib", files[2]}, {base + ".MIX", files[3]}};
  fuzzing::ExportAndCheck(show,
                          [](const std::string& source, const std::string& destination, fuzzing::TestFiles& memory) {
                            fuzzing::SilentMessages messages;
                            NoProgress progress;
                            return r8::Export(source, destination, messages, progress, memory);
                          });
  return 0;
}
