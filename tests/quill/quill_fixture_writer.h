// Builds Quill show files byte by byte for tests, straight from the file
// layouts (it shares no code with the converters): file headers, cue, part,
// text and palette reference records, library entries with full or sparse
// blocks, patch, play-text and device files.
//
// Blocks are given explicitly (full or sparse, as the test wants) or through
// the *Auto calls, which take the form the writer of real shows would take.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ustconv::testing::quill_fixture {

using Bytes = std::vector<std::uint8_t>;

// Little-endian appends.
void PutU8(Bytes& out, std::uint8_t value);
void PutU16(Bytes& out, std::uint16_t value);
void PutU32(Bytes& out, std::uint32_t value);
void PutText(Bytes& out, const std::string& text, std::size_t width);  // NUL-padded, cut to width
void Append(Bytes& out, const Bytes& more);

// The 84-byte file header; defaults are those of a fresh show.
struct Header {
  std::uint16_t header_size = 84;
  std::uint16_t file_word = 0;
  std::uint8_t disk_version = 13;
  std::uint8_t spots = 16;
  std::uint8_t slots_per_spot = 20;
  std::uint8_t eight_bit_slots = 18;
  std::optional<std::uint16_t> level_image_size;  // computed when not given
  std::uint8_t parts = 8;
  std::uint16_t channels = 512;
  std::uint16_t scrollers = 0;
  std::uint8_t frames = 0;
  std::uint16_t dimmers = 512;
  std::uint16_t inputs = 0;
  std::uint8_t declared_spots = 0;

  // 23 for a QUILL disk version (51 and up), 5 for MERIDIAN.
  std::uint8_t extension_entries() const { return disk_version >= 51 ? 23 : 5; }
};
Bytes FileHeader(const Header& header);

// The blocks of one data area, laid down in file order by Build.
class DataArea {
 public:
  DataArea(std::uint8_t extension_entries, std::size_t spots) : entries_(extension_entries), spots_(spots) {}

  // 8-bit slot 0 to 17 (the CueBody holds 0 to 15, the extension table the rest).
  DataArea& EightBitFull(std::size_t slot, std::vector<std::uint8_t> value_per_spot);
  DataArea& EightBitSparse(std::size_t slot, std::vector<std::pair<std::uint8_t, std::uint8_t>> value_spot);
  // 16-bit slot w = 0 (slot 18) or 1 (slot 19).
  DataArea& SixteenBitFull(std::size_t w, std::vector<std::uint16_t> value_per_spot);
  DataArea& SixteenBitSparse(std::size_t w, std::vector<std::pair<std::uint16_t, std::uint8_t>> value_spot);
  // Channel levels; the count is the number of set levels, at most 255.
  DataArea& ChannelsFull(std::vector<std::uint8_t> levels);
  DataArea& ChannelsSparse(std::vector<std::pair<std::uint8_t, std::uint16_t>> level_index);
  // The form a show writer would choose (full above spots / 2, spots / 3, N / 3 or 255).
  DataArea& EightBitAuto(std::size_t slot, const std::vector<std::uint8_t>& value_per_spot);
  DataArea& SixteenBitAuto(std::size_t w, const std::vector<std::uint16_t>& value_per_spot);
  DataArea& ChannelsAuto(const std::vector<std::uint8_t>& levels);

  struct Built {
    std::array<std::array<std::uint8_t, 4>, 16> body_descriptors;
    std::vector<std::array<std::uint8_t, 4>> extension;
    Bytes spot_block;
    Bytes channel_block;
    Bytes sixteen_bit_data;  // the 16-bit blocks again, for the word block
    std::uint16_t sixteen_bit_start = 0;
    bool has_sixteen_bit = false;
    std::uint16_t block_size() const { return static_cast<std::uint16_t>(spot_block.size() + channel_block.size()); }
  };
  Built Build() const;

  std::uint8_t extension_entries() const { return entries_; }

 private:
  struct Block {
    std::uint8_t kind;
    std::uint8_t count;
    Bytes bytes;
  };
  std::uint8_t entries_;
  std::size_t spots_;
  std::map<std::size_t, Block> eight_bit_;
  std::map<std::size_t, Block> sixteen_bit_;
  std::optional<Block> channels_;
};

// Fields of a CueBody besides the descriptors and sizes.
struct CueFields {
  std::string label;
  std::uint16_t up_time = 0x0040;
  std::uint16_t down_time = 0;
  std::uint16_t up_delay = 0;
  std::uint16_t down_delay = 0;
  std::uint8_t loop_count = 0;
  std::uint16_t loop_cue = 0;
  std::uint16_t link_cue = 0;
  std::uint16_t companion_flags = 0;
  std::uint16_t extra_delay = 0;
};

Bytes RecordHeaderBytes(std::uint8_t type, std::uint16_t number, std::uint16_t body_length, std::uint8_t cue_list = 1);

// A cue record; its word block follows when the area has 16-bit values.
Bytes CueRecord(std::uint16_t number, const CueFields& fields, const DataArea& area, std::uint8_t cue_list = 1);
// A library entry of any type; 0xF8 always ends with a word block.
Bytes LibraryEntry(std::uint8_t type, std::uint16_t number, const CueFields& fields, const DataArea& area);

// A part record; timing maps a part number to (time, delay); the others stay 4.0 s and 0.
Bytes PartRecord(std::uint16_t number, const std::map<int, std::pair<std::uint16_t, std::uint16_t>>& timing,
                 const Bytes& part_data, std::uint32_t part_mask = 0, std::uint8_t cue_list = 1);
// Part data of the header's size, every byte 0.
Bytes EmptyPartData(const Header& header);
// Index of the part byte of attribute slot `slot` of spot `spot` (0-based), and of channel index `index`.
std::size_t PartIndexOfSlot(const Header& header, std::size_t slot, std::size_t spot);
std::size_t PartIndexOfChannel(const Header& header, std::size_t index);

Bytes TextRecord(std::uint16_t number, const std::string& text, std::uint8_t cue_list = 1);

// Palette references: the full form (one byte per spot) or sparse triples (spot index, reference).
Bytes ReferenceRecordFull(std::uint8_t type, std::uint16_t number, std::uint16_t count,
                          const std::vector<std::uint8_t>& reference_per_spot);
Bytes ReferenceRecordSparse(std::uint8_t type, std::uint16_t number,
                            const std::vector<std::pair<std::uint16_t, std::uint8_t>>& spot_reference);

// A whole file: the header with `file_word` (the record count when not given), then the records.
Bytes CueFile(Header header, const std::vector<Bytes>& records, std::optional<std::uint16_t> file_word = {});
Bytes LibraryFile(Header header, const std::vector<Bytes>& entries);

// The patch file. Tables shorter than the header's counts are padded with 0
// (spot numbers with 1, 2, ...; input-to-channel with the identity).
struct PatchTables {
  std::vector<std::uint8_t> xy_settings;           // per spot
  std::vector<std::uint16_t> dimmer_patch;         // per dimmer
  std::vector<std::uint16_t> scroller_patch;       // per channel
  std::vector<std::uint16_t> scroller_to_channel;  // per scroller, channel - 1
  std::vector<std::uint16_t> input_to_channel;     // per channel, channel - 1
};
Bytes PatchFile(const Header& header, const PatchTables& tables);

Bytes PlayTextFile(const Header& header, const std::string& text);

// A device record: its type byte and the device attribute number of some functions (others 0xFF).
struct DeviceRecord {
  std::uint8_t type_byte = 0xFF;
  std::map<int, std::uint8_t> attribute_of_function;
};
// 16 records (the ones given, then empty ones of type 0xFF), the spot device
// indexes and spot patch words, with `skipped` entries in the unread section.
Bytes DeviceFile(const std::vector<DeviceRecord>& devices, const std::vector<std::uint8_t>& spot_device,
                 const std::vector<std::uint16_t>& spot_patch, std::uint16_t skipped = 0);

// Writes `bytes` to `path`.
void WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace ustconv::testing::quill_fixture

namespace ustconv::testing::quill_fixture {

// The files of one show by extension (".cue", ".lib", ".pat", ".txt", ".MIX").
using ShowFiles = std::map<std::string, Bytes>;

// A small complete QUILL show: cues with channels, scrollers and spots with
// 8-bit and 16-bit values, a part with its time, texts, palette references in
// both forms, a position, a gobo and a colour library entry, the patch with
// scrollers and inputs, a play text and a device file with two devices.
ShowFiles ExampleShow();

// Writes every file of `show` as `base` + extension.
void WriteShow(const std::string& base, const ShowFiles& show);

}  // namespace ustconv::testing::quill_fixture
