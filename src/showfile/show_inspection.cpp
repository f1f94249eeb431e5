/*
 * Gives an inspection its wording and its final verdict: file kinds, record names, damage reasons
 * and the one-line report. StartInspection sets the labels, the record walk then adds records and
 * perhaps a damage, and KeepExportVerdict settles both against what the export says. DamageLine
 * comes after that, because it numbers a damaged record by counting the ones still listed.
 */
#include "showfile/show_inspection.h"

#include "binary/byte_reader.h"

#include "showfile/record_chain.h"
#include "showfile/show_records.h"

namespace ustconv {

namespace {
// What either export says of a damaged show.
constexpr std::string_view kBadFileDataText = "Bad file data !!!";
}  // namespace

ShowFileInspection StartInspection(std::string_view family, InspectedFileKind kind) {
  ShowFileInspection inspection;
  inspection.family = std::string(family);
  // There is no default case, so an enumerator added without a case here leaves file_kind empty.
  switch (kind) {
    case InspectedFileKind::kCueFile:
      inspection.file_kind = "cue file";
      break;
    case InspectedFileKind::kLibraryFile:
      inspection.file_kind = "library file";
      break;
    case InspectedFileKind::kPatchFile:
      inspection.file_kind = "patch file";
      break;
    case InspectedFileKind::kPlayTextFile:
      inspection.file_kind = "play-text file";
      break;
    case InspectedFileKind::kDeviceFile:
      inspection.file_kind = "device file";
      break;
    case InspectedFileKind::kOtherFile:
      inspection.file_kind = "show file";
      break;
  }
  return inspection;
}

Damage RefusedRecordDamage(std::span<const std::uint8_t> file, std::size_t offset) {
  // Past the end the load gives 0, the type of a cue record.
  static_assert(kCueRecord == 0);
  const std::uint8_t type = ByteReader(file).U8At(offset);
  // The closing true marks the damage as lying in a record, which makes DamageLine put a record
  // number before the offset.
  return {offset,
          "the " + std::string(RecordKindName(type)) + " record does not decode: the export says \"" +
              std::string(kBadFileDataText) + "\"",
          true};
}

Damage CutTableDamage(std::size_t file_size, std::string_view tables) {
  // The offset is the end of the file, beyond the start of any record walked, so KeepExportVerdict
  // drops none of them for this damage.
  return {file_size, "the file ends inside its " + std::string(tables)};
}

void KeepExportVerdict(ShowFileInspection& inspection, std::optional<Damage> refusal) {
  if (!refusal) {
    // The export reads the file, so a damage the walk found is dropped too; the records listed up
    // to that point stay.
    inspection.damage.reset();
    return;
  }
  // From here on a damage is present, whichever side it came from, so the dereference below holds.
  if (!inspection.damage) inspection.damage = std::move(refusal);
  const std::size_t offset = inspection.damage->offset;
  // With records at 16, 200 and 300 and the damage at 300, two stay, and DamageLine calls the
  // damaged one record 3.
  std::erase_if(inspection.records, [offset](const InspectedRecord& record) { return record.offset >= offset; });
}

Damage HeaderDamage(std::size_t file_size, std::uint16_t first_word, std::size_t header_size,
                    std::string_view family) {
  const std::string size = std::to_string(header_size);
  // The size is tested first because InspectShowFile passes 0 as the first word of a short file.
  // The last return does not compare the word with header_size: the caller must already have found
  // it wrong.
  if (file_size < header_size) return {0, "the file ends inside its " + size + "-byte header"};
  if (first_word == kCompressedFileMark) return {0, "a compressed show file"};
  return {0, "header size " + std::to_string(first_word) + ", not " + size + ": not " + std::string(family) +
                 " show file"};
}

std::optional<Damage> TailDamage(std::size_t offset, std::span<const std::uint8_t> tail) {
  if (IsCopyPadding(tail)) return std::nullopt;
  // in_record stays false, as too few bytes are left to make a record header, and DamageLine then
  // gives the offset alone.
  return Damage{offset, std::to_string(tail.size()) + " bytes after the last record, fewer than a record header"};
}

Damage RecordPastEndDamage(std::size_t offset, std::uint8_t type, std::size_t left) {
  return {offset,
          "the " + std::string(RecordKindName(type)) + " record goes past the end of the file (" +
              std::to_string(left) + " bytes left after its header)",
          true};
}

void CheckRecordCount(ShowFileInspection& inspection, std::size_t end_of_records, std::size_t announced) {
  // An earlier damage is kept, as it explains the missing records. An announced count of 0 can
  // never exceed the records found, so it passes, and so do more records than announced.
  if (inspection.damage || inspection.records.size() >= announced) return;
  inspection.damage = Damage{end_of_records, "the file ends after " + std::to_string(inspection.records.size()) +
                                                 " of the " + std::to_string(announced) +
                                                 " records its header counts"};
}

namespace {
// 1204 as "1 204": a byte offset a reader can take in at a glance.
std::string GroupedNumber(std::size_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so an inserted space never shifts the places still to come: 1234567
  // becomes "1234 567", then "1 234 567". Stopping at 3 keeps a space from leading the number.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
  return digits;
}
}  // namespace

std::string DamageLine(std::string_view path, const ShowFileInspection& inspection) {
  std::string line(path);
  line += ": ";
  if (!inspection.damage) return line + "the export cannot read it";
  const Damage& damage = *inspection.damage;
  if (damage.in_record) line += "record " + std::to_string(inspection.records.size() + 1) + " ";
  return line + "at byte " + GroupedNumber(damage.offset) + ": " + damage.reason;
}

std::string_view RecordKindName(std::uint8_t type) {
  switch (type) {
    case kCueRecord:
      return "cue";
    case kPartRecord:
      return "part";
    case kPositionPaletteRecord:
      return "position palettes";
    case kGoboPaletteRecord:
      return "gobo palettes";
    case kColourPaletteRecord:
      return "colour palettes";
    case kCueTextRecord:
      return "cue text";
    case kPositionLibraryRecord:
      return "position library entry";
    case kGoboLibraryRecord:
      return "gobo library entry";
    case kColourLibraryRecord:
      return "colour library entry";
    default:
      // Damage texts are built from whatever type byte the file holds, so every value needs a
      // name.
      return "unknown";
  }
}

std::vector<std::string_view> CompanionNames(std::uint16_t flags) {
  // Names come out in table order and other bits are ignored: 0x0022 gives "text" and "position
  // palettes". The views outlive this local table because they point at string literals.
  constexpr std::pair<std::uint16_t, std::string_view> kNames[] = {{kHasCueText, "text"},
                                                                   {kHasPart, "part"},
                                                                   {kHasPositionPalettes, "position palettes"},
                                                                   {kHasGoboPalettes, "gobo palettes"},
                                                                   {kHasColourPalettes, "colour palettes"}};
  std::vector<std::string_view> names;
  for (const auto& [flag, name] : kNames) {
    if ((flags & flag) != 0) names.push_back(name);
  }
  return names;
}

}  // namespace ustconv
