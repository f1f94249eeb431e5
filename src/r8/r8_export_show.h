// What the R8 export's set-up (show-wide divisions) and its cue and library
// walks share: a read position over a show file held in memory, and the
// tables of the mix file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "binary/byte_reader.h"
#include "core/conversion.h"
#include "r8/r8_files.h"

namespace ustconv::r8 {

// A read position over a whole file in memory that keeps the end mark of a
// stream: it is set once a read asks for more bytes than are left, and a
// skip clears it.
class ShowFileCursor {
 public:
  explicit ShowFileCursor(std::span<const std::uint8_t> file) : reader_(file) {}

  // Up to `count` bytes; fewer only at the end of the file.
  std::span<const std::uint8_t> Read(std::size_t count) {
    if (count > reader_.remaining()) at_end_ = true;
    return reader_.ReadUpTo(count);
  }
  // Like a seek forward: never past the end, and clears the end mark.
  void Skip(std::size_t count) {
    reader_.Skip(std::min(count, reader_.remaining()));
    at_end_ = false;
  }
  void SeekTo(std::size_t offset) {
    reader_.Seek(std::min(offset, reader_.size()));
    at_end_ = false;
  }
  // The next record header, or nothing when fewer than 16 bytes are left.
  std::optional<RecordHeader> ReadHead() {
    auto bytes = Read(kRecordHeaderSize);
    if (bytes.size() < kRecordHeaderSize) return std::nullopt;
    ByteReader fields(bytes);
    return ReadRecordHeader(fields);
  }

  std::size_t position() const { return reader_.offset(); }
  bool at_end() const { return at_end_; }

 private:
  ByteReader reader_;
  bool at_end_ = false;
};

inline constexpr std::size_t kMixDeviceLeadSize = 50;
inline constexpr std::size_t kMixDeviceRecordCount = 16;
inline constexpr std::size_t kMixDeviceRecordSize = 255;
// What the export keeps of the device block; a block of 16 whole records is
// two bytes longer, and no byte it uses lies in them.
inline constexpr std::size_t kMixDeviceBlockSize = 4128;
inline constexpr std::size_t kMixMaxSpots = 192;
inline constexpr std::uint8_t kNoDevice = 0xFF;
inline constexpr std::uint8_t kNoParameter = 0xFF;
// Table-set codes of a mix file: with 21, sixteen blocks to skip follow the
// spot-to-device table, with any other code (13 for most consoles) one.
inline constexpr std::uint8_t kMixCodeWithSixteenBlocks = 21;
inline constexpr std::uint8_t kMixCodeWithOneBlock = 13;

// The mix file's tables, cleared for every conversion; what a short block
// does not give stays 0. The device block holds the file's bytes, read
// through a ByteReader; the spot tables are values read from the file.
struct MixTables {
  std::uint8_t table_set_code = 0;
  std::uint16_t spot_count = 0;  // sheader offset 22 of the mix file
  std::array<std::uint8_t, kMixDeviceBlockSize> device_block{};
  std::array<std::uint8_t, kMixMaxSpots> spot_devices{};  // device record index per spot
  std::array<std::uint16_t, kMixMaxSpots> spot_patch{};   // dimmer | (line - 1) << 12

  bool IsDeviceRecord(std::size_t record) const { return record < kMixDeviceRecordCount; }
  std::uint8_t DeviceType(std::size_t record) const {
    return IsDeviceRecord(record) ? ByteReader(device_block).U8At(kMixDeviceLeadSize + kMixDeviceRecordSize * record)
                                  : kNoDevice;
  }
  // The parameter number of section 1 to 31 in a device record.
  std::uint8_t Parameter(std::size_t record, int section) const {
    if (!IsDeviceRecord(record)) return kNoParameter;
    return ByteReader(device_block)
        .U8At(kMixDeviceLeadSize + kMixDeviceRecordSize * record + 5 + 6 * static_cast<std::size_t>(section));
  }
  // The device record of spot s (0-based); spots beyond the table have none.
  std::size_t DeviceRecordOf(std::size_t spot) const {
    return spot < spot_devices.size() ? spot_devices[spot] : kMixDeviceRecordCount;
  }

  // Tables without devices: every type byte and parameter number 0xFF.
  static MixTables WithoutDevices();
  void SetDevice(std::size_t record, std::uint8_t type);
  void SetParameter(std::size_t record, int section, std::uint8_t parameter);
};

// Reads the mix file as laid out: sheader, device block, spot-to-device
// table, the blocks to skip (16 with table-set code 21, else 1), spot patch
// table. No field is checked; what a block does not hold of its table stays
// 0. Nothing when the file ends inside its sheader or a block: it has been
// cut short.
std::optional<MixTables> ReadMixTables(std::span<const std::uint8_t> mix_file);
// Writes the layout ReadMixTables reads: a sheader with the table-set code
// and the spot count of `mix` (the show's other counts from `show`), the
// device block (lead and 16 whole records), the spot tables and one empty
// block to skip.
void WriteMixFile(ByteWriter& writer, const R8FileHeader& show, const MixTables& mix);

// A message with one "%d" for a source line.
std::string FormatLineMessage(const char* format, int line);

// Where a statement of the converter's source lies. The defaults of
// __builtin_LINE() and __builtin_FILE() name the caller's statement.
struct SourcePlace {
  int line;
  const char* file;
};

// `format` with its "%d" and "%s" filled with the line and the file name
// (without its directories) of `where`.
std::string OutOfMemoryMessage(const char* format, const SourcePlace& where);

// Sizes `buffer`; when memory cannot be had, shows `format` (its "%d" and
// "%s" filled with the line and the file, without its directories, of the
// call) and returns false.
template <class T>
bool AllocateBuffer(std::vector<T>& buffer, std::size_t size, MessageSink& messages, const char* format,
                    SourcePlace where = {__builtin_LINE(), __builtin_FILE()}) {
  try {
    buffer.assign(size, T{});
    return true;
  } catch (const std::bad_alloc&) {
    messages.Show(MessageKind::kError, OutOfMemoryMessage(format, where));
    return false;
  } catch (const std::length_error&) {  // more than a vector can ever hold
    messages.Show(MessageKind::kError, OutOfMemoryMessage(format, where));
    return false;
  }
}

}  // namespace ustconv::r8
