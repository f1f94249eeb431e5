// What a show file of either family holds, as ustconv inspect shows it: the
// header fields by name, then one entry per record, and where and why
// reading stopped when the file is damaged. Each family's reader fills it
// with its own layout code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_reader.h"
#include "binary/file_system.h"
#include "core/conversion.h"
#include "showfile/show_records.h"

namespace ustconv {

struct InspectedField {
  std::string name;
  long value = 0;
};

struct InspectedLevel {
  int number = 0;  // channel or scroller, from 1
  int level = 0;   // 0 to 255
};

// A value of one spot attribute: the Quill attribute slot or the R8 section.
struct InspectedSpotValue {
  int spot = 0;  // from 1
  int slot = 0;
  int value = 0;
};

struct InspectedRecord {
  std::size_t offset = 0;
  std::uint8_t type = 0;
  std::uint16_t number = 0;  // packed BCD
  int cue_list = 0;
  std::size_t length = 0;  // bytes after the record header
  std::uint16_t companion_flags = 0;
  bool has_companion_flags = false;  // cue and library records only
  std::optional<std::string> text;  // of a cue text record, the label of a library entry
  // With levels: the decoded values of a cue or library record.
  bool levels_decoded = false;
  std::vector<InspectedLevel> channels;
  std::vector<InspectedLevel> scrollers;
  std::vector<InspectedSpotValue> spot_values;
};

// The line of a record as its record header gives it; either family's
// header serves, as both name these fields alike.
template <typename Header>
InspectedRecord RecordFromHeader(std::size_t offset, const Header& header) {
  InspectedRecord record;
  record.offset = offset;
  record.type = header.type;
  record.number = header.number;
  record.cue_list = header.cue_list;
  record.length = header.body_length;
  return record;
}

struct Damage {
  std::size_t offset = 0;
  std::string reason;
  // True when reading stopped in the record that starts at `offset`.
  bool in_record = false;
};

// Which file of a show is inspected: the records of a cue or library file
// are listed, of any other file only the header. Each file of a show is
// judged as its family's export reads that file; a file of no show's name
// (kOtherFile) shows its header and is never damaged.
enum class InspectedFileKind { kCueFile, kLibraryFile, kPatchFile, kPlayTextFile, kDeviceFile, kOtherFile };

struct ShowFileInspection {
  std::string family;     // "Quill" or "R8"
  // "cue file", "library file", "patch file", "play-text file", "device
  // file" or "show file"
  std::string file_kind;
  std::vector<InspectedField> header;
  std::vector<InspectedRecord> records;
  std::optional<Damage> damage;
};

// The parts of a record walk that both families share.
//
// An inspection of `family` ("Quill", "R8") with the name of its file kind.
ShowFileInspection StartInspection(std::string_view family, InspectedFileKind kind);
//
// The damage of a file shorter than its header, or of a header that is no
// header of the family (a compressed show file included): `first_word` is
// the file's first u16 and `header_size` the one the family writes there.
Damage HeaderDamage(std::size_t file_size, std::uint16_t first_word, std::size_t header_size,
                    std::string_view family);
// The bytes at `offset` after the last whole record, fewer than a record
// header: nothing when they are copy padding, else the damage.
std::optional<Damage> TailDamage(std::size_t offset, std::span<const std::uint8_t> tail);
// A record whose length reaches past the end of the file, `left` bytes
// being there after its header.
Damage RecordPastEndDamage(std::size_t offset, std::uint8_t type, std::size_t left);
// Once the walk has ended at `end_of_records`: the damage of a file whose
// header counts more records than it holds (a console may count none).
void CheckRecordCount(ShowFileInspection& inspection, std::size_t end_of_records, std::size_t announced);

// What an inspection says of a family's files.
struct InspectedFamily {
  std::string_view name;        // "Quill", "R8"
  std::string_view named;       // "a Quill", "an R8": as a header that is not one names it
  std::size_t header_size = 0;  // of every file of the family
  std::size_t cue_text_field_size = 0;
};

// The companion flags of a cue or library record, from its cue fields.
inline void NoteCompanions(InspectedRecord& record, const CueFields& fields) {
  record.companion_flags = fields.companion_flags;
  record.has_companion_flags = true;
}

// The record walk of both families' inspections, from `reader`'s place to
// the end of `file`: each record's header read with `read_header` (the
// family's), the length of its body given by `body_size(header, rest)`
// (nothing when it cannot be told), then `describe(record, header, body,
// rest)` fills in the record and returns the damage that stops the walk,
// if any; the text of a cue text record is the walk's own. Ends with the
// check of the `announced` record count.
template <typename ReadHeader, typename BodySize, typename Describe>
void WalkInspectedRecords(std::span<const std::uint8_t> file, ByteReader& reader, std::size_t announced,
                          const InspectedFamily& family, ShowFileInspection& inspection, ReadHeader read_header,
                          BodySize body_size, Describe describe) {
  std::size_t end_of_records = reader.offset();
  for (; !reader.AtEnd(); end_of_records = reader.offset()) {
    const std::size_t offset = reader.offset();
    const auto rest = file.subspan(offset);  // the reader's place is inside the file
    if (rest.size() < kRecordHeaderSize) {
      inspection.damage = TailDamage(offset, rest);
      break;
    }
    const auto header = read_header(reader);
    InspectedRecord record = RecordFromHeader(offset, header);
    const std::optional<std::size_t> size = body_size(header, rest);
    if (!size || *size > reader.remaining()) {
      inspection.damage = RecordPastEndDamage(offset, header.type, reader.remaining());
      break;
    }
    const auto body = reader.ReadBytes(*size);
    if (std::optional<Damage> damage = describe(record, header, body, rest)) {
      inspection.damage = std::move(damage);
      break;
    }
    if (record.type == kCueTextRecord) record.text = std::string(CueRecordText(body, family.cue_text_field_size));
    inspection.records.push_back(std::move(record));
  }
  // The file word of a cue or library file counts its records (a console
  // may leave it 0): a file cut at a record's end is short of some.
  CheckRecordCount(inspection, end_of_records, announced);
}

// Where the export stops reading a file, for the inspection to say as it
// would: the record of `file` at `offset` that it cannot decode (a cue
// record, type 0, when the offset is the file's end), or a table the file
// ends inside.
Damage RefusedRecordDamage(std::span<const std::uint8_t> file, std::size_t offset);
Damage CutTableDamage(std::size_t file_size, std::string_view tables);
// Makes the inspection say what the export says of the file: damaged
// exactly when `refusal` is given. The walk's own damage, more exact, is
// kept when there is one; records from the damage on are not listed.
void KeepExportVerdict(ShowFileInspection& inspection, std::optional<Damage> refusal);

// Either family's inspection of `file`, the header and, for a cue or
// library file, every record in file order; reading stops at the first
// record the file does not hold whole, which becomes the damage. In steps:
// the damage of a file shorter than
// the family's header, or the header read with `read_header` and listed by
// `header_fields`, then `walk(header, reader, file, kind, levels,
// inspection)` checks it and, for a cue or library file, walks the records
// from `reader`'s place (with WalkInspectedRecords). Last, the inspection
// keeps the verdict of the export, `refusal(file, kind)`.
template <typename ReadHeader, typename HeaderFields, typename Walk, typename Refusal>
ShowFileInspection InspectShowFile(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels,
                                   const InspectedFamily& family, ReadHeader read_header, HeaderFields header_fields,
                                   Walk walk, Refusal refusal) {
  ShowFileInspection inspection = StartInspection(family.name, kind);
  if (file.size() < family.header_size) {
    inspection.damage = HeaderDamage(file.size(), 0, family.header_size, family.named);
  } else {
    ByteReader reader(file);
    const auto header = read_header(reader);
    inspection.header = header_fields(header);
    walk(header, reader, file, kind, levels, inspection);
  }
  KeepExportVerdict(inspection, refusal(file, kind));
  return inspection;
}

// Where an export's walk writes and speaks while an inspection wants only
// its verdict.
class DiscardedOutput final : public OutputFile {
 public:
  void Write(std::span<const std::uint8_t>) override {}
  bool Finish() override { return true; }
};
class UnheardMessages final : public MessageSink {
 public:
  void Show(MessageKind, std::string_view) override {}
};
class UnseenProgress final : public ProgressSink {
 public:
  void Step() override {}
};

// The line a refusal of a damaged show adds under its message: the file,
// where reading stopped and why, as the inspection of the file says it:
// "c0021.lib: record 12 at byte 1 204: the cue record goes past ...".
// The records the inspection lists are those before the damage.
std::string DamageLine(std::string_view path, const ShowFileInspection& inspection);

// "cue", "part", "cue text", "position palettes", ..., "position library
// entry", ...; "unknown" for a type no family uses.
std::string_view RecordKindName(std::uint8_t type);
// The names of the companion flags that are set: "text", "part",
// "position palettes", "gobo palettes", "colour palettes".
std::vector<std::string_view> CompanionNames(std::uint16_t flags);

}  // namespace ustconv
