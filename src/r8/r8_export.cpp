// R8 show to show text: the converter, the checks of the show files and the
// show-wide divisions (header, patch, spot XY, devices and spot patch). The
// cue and library divisions are written by RecordExporter.
#include "r8/r8_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "binary/byte_reader.h"
#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "r8/r8_export_cues.h"
#include "r8/r8_export_show.h"
#include "r8/r8_failures.h"
#include "r8/r8_files.h"
#include "r8/r8_inspect.h"
#include "r8/r8_levels.h"
#include "showfile/record_chain.h"
#include "showtext/entry_list.h"
#include "showtext/formatting.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace r8 {

std::string FormatLineMessage(const char* format, int line) {
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, format, line);
  return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
}

std::string OutOfMemoryMessage(const char* format, const SourcePlace& where) {
  std::string_view file = where.file;
  if (const auto separator = file.find_last_of("/\\"); separator != std::string_view::npos) {
    file.remove_prefix(separator + 1);
  }
  const std::string file_name(file);
  char buffer[256];
  const int length = std::snprintf(buffer, sizeof buffer, format, where.line, file_name.c_str());
  return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
}

std::optional<MixTables> ReadMixTables(std::span<const std::uint8_t> mix_file) {
  MixTables tables;
  ByteReader reader(mix_file);
  ByteReader header_fields = reader.ReadSubReader(kFileHeaderSize);
  const R8FileHeader header = ReadFileHeader(header_fields);
  tables.table_set_code = header.table_set_code;
  tables.spot_count = header.spots;

  // A length (signed 16 bits), then that many bytes, of which the table keeps
  // what fits. A negative length takes the rest of the file.
  auto read_block = [&reader](std::span<std::uint8_t> table) {
    const std::int16_t length = reader.ReadI16LittleEndian();
    const auto bytes = reader.ReadBytes(length < 0 ? reader.remaining() : static_cast<std::size_t>(length));
    std::copy_n(bytes.begin(), std::min(bytes.size(), table.size()), table.begin());
  };
  read_block(tables.device_block);
  read_block(tables.spot_devices);
  const int skipped_blocks = tables.table_set_code == kMixCodeWithSixteenBlocks ? 16 : 1;
  for (int block = 0; block < skipped_blocks; ++block) read_block({});
  std::array<std::uint8_t, 2 * kMixMaxSpots> patch_bytes{};
  read_block(patch_bytes);
  if (!reader.ok()) return std::nullopt;
  ByteReader patch(patch_bytes);
  for (std::uint16_t& word : tables.spot_patch) word = patch.ReadU16LittleEndian();
  return tables;
}

MixTables MixTables::WithoutDevices() {
  MixTables tables;
  tables.device_block.fill(kNoParameter);
  return tables;
}

void MixTables::SetDevice(std::size_t record, std::uint8_t type) {
  if (IsDeviceRecord(record)) device_block[kMixDeviceLeadSize + kMixDeviceRecordSize * record] = type;
}

void MixTables::SetParameter(std::size_t record, int section, std::uint8_t parameter) {
  const std::size_t offset =
      kMixDeviceLeadSize + kMixDeviceRecordSize * record + 5 + 6 * static_cast<std::size_t>(section);
  if (IsDeviceRecord(record) && offset < device_block.size()) device_block[offset] = parameter;
}

void WriteMixFile(ByteWriter& writer, const R8FileHeader& show, const MixTables& mix) {
  R8FileHeader header = show;
  header.table_set_code = mix.table_set_code;
  header.spots = mix.spot_count;
  header.file_word = 0;
  WriteFileHeader(writer, header);
  constexpr std::size_t kWholeBlock = kMixDeviceLeadSize + kMixDeviceRecordCount * kMixDeviceRecordSize;
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(kWholeBlock));
  writer.WriteBytes(mix.device_block);
  for (std::size_t i = mix.device_block.size(); i < kWholeBlock; ++i) writer.WriteU8(kNoParameter);
  const std::size_t spots = std::min<std::size_t>(mix.spot_count, kMixMaxSpots);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(spots));
  writer.WriteBytes(std::span<const std::uint8_t>(mix.spot_devices).first(spots));
  const int skipped_blocks = mix.table_set_code == kMixCodeWithSixteenBlocks ? 16 : 1;
  for (int block = 0; block < skipped_blocks; ++block) writer.WriteU16LittleEndian(0);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2 * spots));
  for (std::size_t spot = 0; spot < spots; ++spot) writer.WriteU16LittleEndian(mix.spot_patch[spot]);
}

namespace {

constexpr std::int16_t kHeadSize = static_cast<std::int16_t>(kFileHeaderSize);
constexpr const char* kDimmerTableMemoryMessage = "\nNot enough memory to allocate buffer\n line:%d, file:%s\n";
constexpr const char* kScrollerTableMemoryMessage = "\nNot enough memory to allocate buffer line:%d, file:%s\n";

void ShowError(MessageSink& messages, std::string_view text) { messages.Show(MessageKind::kError, text); }

// A file of the show that is there but cannot be read whole: the refusal
// says where, as an inspection of the file does.
ConversionStatus RefuseDamagedShow(const std::string& path, std::span<const std::uint8_t> file, InspectedFileKind kind,
                                   MessageSink& messages) {
  return Report(messages, Direction::kExport, Failure::kDamaged, DamageLine(path, InspectR8File(file, kind, false)));
}

// The checks of a patch or cue file's sheader.
bool CheckFileHeader(const std::string& path, std::span<const std::uint8_t> file, InspectedFileKind kind,
                     MessageSink& messages) {
  if (file.size() < kFileHeaderSize) {
    // The message of its own a cut sheader has, with the place as for any damage.
    Report(messages, Direction::kExport, Failure::kHeaderCut, DamageLine(path, InspectR8File(file, kind, false)));
    return false;
  }
  const auto head_size = static_cast<std::int16_t>(ByteReader(file).ReadU16LittleEndian());
  if (head_size == kCompressedFileMark) {
    Report(messages, Direction::kExport, Failure::kCompressed);
    return false;
  }
  if (head_size != kHeadSize) {
    RefuseDamagedShow(path, file, kind, messages);
    return false;
  }
  return true;
}

R8FileHeader HeaderOf(std::span<const std::uint8_t> file) {
  ByteReader reader(file);
  return ReadFileHeader(reader);
}

// Division 1.
void WriteHeaderDivision(std::span<const std::uint8_t> patch_file, ShowTextWriter& out) {
  const R8FileHeader header = HeaderOf(patch_file);
  out.Write("MANUFACTURER\tKARDENTIS\n");
  out.Write("CONSOLE\tHALCYONR8\n");
  out.Print("SET CHANNELS   %d\n", header.channels);
  out.Print("SET DIMMERS    %d\n", header.dimmers);
  out.Print("SET $SPOTS     %d\n", header.spots);
  out.Print("SET $SPOTS_S   %d\n", header.small_spots);
  out.Print("SET $SPOTS_M   %d\n", header.medium_spots);
  out.Print("SET $SPOTS_L   %d\n", header.large_spots);
  out.Print("SET $SPOTS_E   %d\n", header.extended_spots);
  out.Print("SET $INPUT     %d\n", header.inputs);
  out.Print("SET $SCROLLERS %d\n", header.scrollers);
  out.Print("SET $FRAMES    %d", header.frames_per_scroller);
}

// Reads a table of u16 words that a byte count or a word count announced;
// the table holds what the file holds of it.
bool ReadWordTable(ByteReader& reader, std::size_t words, std::vector<std::uint16_t>& table, MessageSink& messages,
                   const char* memory_message, SourcePlace where = {__builtin_LINE(), __builtin_FILE()}) {
  const auto bytes = reader.ReadUpTo(2 * words);
  if (!AllocateBuffer(table, bytes.size() / 2, messages, memory_message, where)) return false;
  ByteReader table_reader(bytes);
  for (std::uint16_t& word : table) word = table_reader.ReadU16LittleEndian();
  return true;
}

// Division 2.
ConversionStatus WritePatchDivision(std::span<const std::uint8_t> patch_file, ShowTextWriter& out,
                                    MessageSink& messages) {
  ByteReader reader(patch_file);
  const R8FileHeader header = ReadFileHeader(reader);
  const std::uint16_t flags = header.file_word;
  std::vector<std::uint16_t> patch;
  std::vector<std::uint8_t> dimmer_levels;
  std::vector<std::uint16_t> scroller_channels;
  if (flags & kPatchHasLeadBlock) reader.Skip(2 + kLeadBlockLength);
  if (flags & kPatchHasXyTable) reader.Skip(reader.ReadU16LittleEndian());
  if (flags & kPatchHasDimmerTables) {
    if (!ReadWordTable(reader, reader.ReadU16LittleEndian(), patch, messages, kDimmerTableMemoryMessage))
      return kStatusFailure;
    // The count is read before what is left is measured.
    const std::uint16_t level_count = reader.ReadU16LittleEndian();
    const auto levels = reader.ReadUpTo(level_count);
    if (!AllocateBuffer(dimmer_levels, levels.size(), messages, kDimmerTableMemoryMessage)) return kStatusFailure;
    std::copy(levels.begin(), levels.end(), dimmer_levels.begin());
  }
  if (flags & kPatchHasScrollerTable) {
    const std::uint16_t byte_length = reader.ReadU16LittleEndian();
    if (!ReadWordTable(reader, byte_length / 2u, scroller_channels, messages, kScrollerTableMemoryMessage))
      return kStatusFailure;
  }

  const std::uint32_t channels = header.channels;
  const std::uint32_t scrollers = header.scrollers;
  const std::size_t dimmers = std::min<std::size_t>(header.dimmers, patch.size());

  EntryList channel_patch(out, "\nPATCH 1       ", 4);
  for (std::size_t d = 0; d < std::min(dimmers, dimmer_levels.size()); ++d) {
    const std::uint32_t value = patch[d] & kPatchValueMask;
    if (value > channels) continue;
    channel_patch.BeginEntry();
    out.Print(" %04d<%04d@%d", static_cast<int>(value), static_cast<int>(d + 1), LevelToPercent(dimmer_levels[d]));
  }
  out.Write("\n");
  EntryList scroller_patch(out, "\n$PATCHSCRLR 1 ", 4);
  for (std::size_t d = 0; d < dimmers; ++d) {
    const std::uint32_t value = patch[d] & kPatchValueMask;
    if (value <= channels || value > channels + scrollers) continue;
    scroller_patch.BeginEntry();
    out.Print(" %04d<%04d", static_cast<int>(value - channels), static_cast<int>(d + 1));
  }
  EntryList scroller_to_channel(out, "\n$SCRL2CHAN  ", 4);
  for (std::size_t s = 0; s < std::min<std::size_t>(scrollers, scroller_channels.size()); ++s) {
    const std::uint32_t channel = scroller_channels[s];
    if (channel >= channels) continue;
    scroller_to_channel.BeginEntry();
    out.Print(" %04d<%04d", static_cast<int>(s + 1), static_cast<int>(channel + 1));
  }
  return kStatusSuccess;
}

// Division 3. The XY table is read in a fixed order, whatever the flags say.
ConversionStatus WriteSpotXyDivision(std::span<const std::uint8_t> patch_file, ShowTextWriter& out,
                                     MessageSink& messages) {
  ByteReader reader(patch_file);
  const R8FileHeader header = ReadFileHeader(reader);
  if (header.spots == 0) return kStatusSuccess;
  reader.Skip(reader.ReadU16LittleEndian());
  const std::uint16_t length = reader.ReadU16LittleEndian();
  if (length != header.spots) {
    ShowError(messages, kPatchMismatchMessage);
    return kStatusFailure;
  }
  out.Write("\n");
  EntryList xy_list(out, "\n$PATCHXY       ", 8);
  reader.ReadEntries<1>(std::min<std::size_t>(length, reader.remaining()), [&](std::size_t s, ByteEntry<1> xy) {
    xy_list.BeginEntry();
    out.Print("%03d<%02d ", static_cast<int>(s + 1), xy.U8<0>() + 1);
  });
  out.Write("\n");
  return kStatusSuccess;
}

// Division 4.
void WriteDeviceDivision(const MixTables& mix, ShowTextWriter& out) {
  for (std::size_t record = 0; record < kMixDeviceRecordCount; ++record) {
    const std::uint8_t type = mix.DeviceType(record);
    if (type == kNoDevice) continue;
    // The opener comes back at every eighth step, a step being a section
    // position where the opener is due or a written entry.
    int steps = 0;
    for (int a = 1; a < kSectionCount; ++a) {
      if (a == kLevelSlot) continue;
      if (steps % 8 == 0) {
        out.Print("\n$DEVICEDEF     %03d  ", int{type});
        ++steps;
      }
      const std::uint8_t parameter = mix.Parameter(record, a);
      if (parameter == 0 || parameter == kNoParameter) continue;
      out.Print("%02d<%02d ", a, int{parameter});
      ++steps;
    }
  }
  out.Write("\n");
  EntryList spot_patch(out, "\n$PATCHSPOT    ", 4);
  for (std::size_t s = 0; s < std::min<std::size_t>(mix.spot_count, kMixMaxSpots); ++s) {
    const std::uint16_t patch = mix.spot_patch[s];
    spot_patch.BeginEntry();
    out.Print("%03d=%03d<%02d/%d ", static_cast<int>(s + 1), int{mix.DeviceType(mix.DeviceRecordOf(s))},
              patch & kPatchValueMask, (patch >> 12) + 1);
  }
  out.Write("\n");
}

// The files of one show: the cue file the user chose and its companions.
struct R8ShowFiles {
  R8ShowFiles(FileSystem& files, const std::string& source)
      : cue(source),
        patch(CompanionOf(files, source, kPatchExtension)),
        mix(CompanionOf(files, source, kMixExtension)),
        library(CompanionOf(files, source, kLibraryExtension)),
        play_text(CompanionOf(files, source, kPlayTextExtension)) {}

  std::string cue;
  std::string patch;
  std::string mix;
  std::string library;
  // Not read by the export, but as much the show's as the others: never a
  // destination.
  std::string play_text;
};

// Reads one show file whole; reports the failure that names it.
std::optional<FileBytes> ReadShowFile(FileSystem& files, const std::string& path, Failure cannot_open,
                                      MessageSink& messages) {
  InputFailure failure;
  auto bytes = ReadWholeFile(files, path, kMaxShowFileSize, failure);
  if (!bytes) Report(messages, Direction::kExport, cannot_open, DescribeInputFailure(failure, path));
  return bytes;
}

// Everything after the destination is open; returns the conversion's status.
ConversionStatus ExportShow(FileSystem& files, const R8ShowFiles& show, ShowTextWriter& out, MessageSink& messages) {
  // A show file that is there but cut short is a damaged show: its lists
  // would lose entries or records without a word.
  auto refuse = [&messages](const std::string& path, std::span<const std::uint8_t> file, InspectedFileKind kind) {
    return RefuseDamagedShow(path, file, kind, messages);
  };
  // The file the user chose first: an endless or huge one ends the run at once.
  const auto cue_file = ReadShowFile(files, show.cue, Failure::kCannotOpenSource, messages);
  if (!cue_file) return kStatusFailure;
  MixTables mix;
  std::array<std::uint8_t, kFileHeaderSize> patch_file_header{};
  {
    const auto patch_file = ReadShowFile(files, show.patch, Failure::kCannotOpenPatchFile, messages);
    if (!patch_file) return kStatusFailure;
    const auto mix_file = ReadShowFile(files, show.mix, Failure::kCannotOpenDeviceFile, messages);
    if (!mix_file) return kStatusFailure;
    if (!CheckFileHeader(show.patch, *patch_file, InspectedFileKind::kPatchFile, messages)) return kStatusFailure;
    std::copy_n(patch_file->begin(), kFileHeaderSize, patch_file_header.begin());
    if (!PatchFileIsWhole(*patch_file)) return refuse(show.patch, *patch_file, InspectedFileKind::kPatchFile);
    std::optional<MixTables> mix_tables = ReadMixTables(*mix_file);
    if (!mix_tables) return refuse(show.mix, *mix_file, InspectedFileKind::kDeviceFile);
    mix = *mix_tables;
    WriteHeaderDivision(*patch_file, out);
    if (WritePatchDivision(*patch_file, out, messages) != kStatusSuccess) return kStatusFailure;
    WriteSpotXyDivision(*patch_file, out, messages);
    WriteDeviceDivision(mix, out);
  }

  if (!CheckFileHeader(show.cue, *cue_file, InspectedFileKind::kCueFile, messages)) return kStatusFailure;
  const auto library_file = ReadShowFile(files, show.library, Failure::kCannotOpenLibraryFile, messages);
  if (!library_file) return kStatusFailure;
  if (!RecordsAreWhole(*cue_file, kFileHeaderSize, HeaderOf(*cue_file).file_word)) {
    return refuse(show.cue, *cue_file, InspectedFileKind::kCueFile);
  }
  if (!RecordsAreWhole(*library_file, kFileHeaderSize, HeaderOf(*library_file).file_word)) {
    return refuse(show.library, *library_file, InspectedFileKind::kLibraryFile);
  }

  const R8FileHeader header = HeaderOf(*cue_file);
  // Companions of another show, or of another version of this one, count
  // otherwise than its cue file: damage as much as a cut file. The mix file
  // is the console's, shared by its shows: its spot count is its own.
  if (!SameCounts(HeaderOf(patch_file_header), header)) {
    return Report(messages, Direction::kExport, Failure::kDamaged, show.patch);
  }
  if (library_file->size() >= kFileHeaderSize && !SameCounts(HeaderOf(*library_file), header)) {
    return Report(messages, Direction::kExport, Failure::kDamaged, show.library);
  }
  CueFileShape shape;
  shape.layout = ComputeR8Layout(CountsOf(header));
  shape.spot_count = header.spots;
  // Unpacking follows the layout, so records sized for a level buffer of
  // another size (or a part table of negative size) would run past it. A
  // show without records, which the import writes with a size of 0, has
  // nothing to unpack.
  const std::uint32_t spot_words = 2u * header.spots;
  const bool has_records = cue_file->size() > kFileHeaderSize || library_file->size() > kFileHeaderSize;
  if (has_records && !LevelBufferMatchesLayout(header, shape.layout)) {
    return refuse(show.cue, *cue_file, InspectedFileKind::kCueFile);
  }
  shape.part_data_len = header.level_buffer_size - std::min<std::uint32_t>(header.level_buffer_size, spot_words);

  RecordExporter records(out, messages, shape, mix, *cue_file, *library_file);
  if (!records.AllocateBuffers()) return kStatusFailure;
  if (const ConversionStatus status = records.WriteCueBlocks(); status != kStatusSuccess) return status;
  records.WriteLibraryBlocks();
  out.Write("\n\nENDDATA");
  return kStatusSuccess;
}

}  // namespace

ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& /*progress: the R8 export shows none*/, FileSystem& files) {
  try {
    const r8::R8ShowFiles show(files, source);
    // Before anything is written: the text must not take the place of a
    // file of the show.
    if (auto read = ReadFileAt(files, destination, {&show.cue, &show.patch, &show.mix, &show.library, &show.play_text})) {
      return r8::Report(messages, Direction::kExport, Failure::kDestinationIsRead, *read);
    }
    // Written aside: the destination changes only when the whole text is there.
    std::unique_ptr<StagedOutput> staged = files.StageOutput(destination);
    if (!staged) return r8::Report(messages, Direction::kExport, Failure::kCannotOpenDestination, destination);
    ShowTextWriter file(*staged);
    const ConversionStatus status = r8::ExportShow(files, show, file, messages);
    if (status != kStatusSuccess) return status;
    if (!file.Close() || !staged->Commit()) {
      return r8::Report(messages, Direction::kExport, Failure::kCannotWriteDestination, destination);
    }
    return kStatusSuccess;
  } catch (const std::bad_alloc&) {
    return r8::Report(messages, Direction::kExport, Failure::kOutOfMemory);
  }
}

ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress) {
  DiskFiles files;
  return Export(source, destination, messages, progress, files);
}

}  // namespace r8

}  // namespace ustconv
