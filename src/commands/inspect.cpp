/*
 * Reads a show file, has its family decode it, and prints the result as a listing or as JSON. The
 * path goes from InspectShowFile, which reads the bytes, to InspectShowBytes, which picks the
 * family and the kind of file, and then back for a comparison with the companions on disk. The
 * printers work from the finished ShowFileInspection alone. A damaged file still yields an
 * inspection, with the damage noted in it; only an unreadable file or one of no family yields
 * nothing and sets `error`.
 */
#include "commands/inspect.h"

#include <filesystem>

#include "binary/byte_reader.h"
#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "core/ascii_case.h"
#include "core/show_names.h"
#include "commands/families.h"
#include "showtext/formatting.h"
#include "showtext/json.h"

namespace ustconv {

namespace {

// The extension comes with its point and in lower case, the form in which the comparisons below
// spell it (".cue").
std::string LowerExtension(const std::string& path) {
  std::string file_name = FileNameOf(path);
  std::string extension = file_name.substr(ExtensionStart(file_name));
  return LowerCased(extension);
}

std::string CompanionList(const InspectedRecord& record, const char* separator) {
  std::string list;
  for (std::string_view name : CompanionNames(record.companion_flags)) {
    if (!list.empty()) list += separator;
    list += name;
  }
  return list;
}

// The family of a show file's name (cXXXY.*, vXXXY.*, a point or nothing
// after the digits).
const ShowFamily* FamilyOfShowFile(const std::string& path) {
  // The whole name is judged here, not only its first letter as in FamilyOfShowName.
  const std::string file_name = FileNameOf(path);
  for (const ShowFamily* family : Families()) {
    if (IsShowFileName(family->ShowLetters(), file_name)) return family;
  }
  return nullptr;
}

// "neither a Quill nor an R8 show file".
std::string NoFamilyPhrase() {
  std::string phrase;
  const std::span<const ShowFamily* const> families = Families();
  for (std::size_t i = 0; i < families.size(); ++i) {
    // One family gives "not a Quill show file"; with three, the joints are "neither ", ", " and "
    // nor ".
    phrase += i == 0 ? (families.size() > 1 ? "neither " : "not ") : (i + 1 == families.size() ? " nor " : ", ");
    phrase += families[i]->NameWithArticle();
  }
  return phrase + " show file";
}

// `format` turns one item into a string, which lives until its fprintf is done. An empty list
// prints nothing, not even the label.
template <typename Item, typename Format>
void PrintLevelLine(std::FILE* out, const char* label, const std::vector<Item>& items, Format format) {
  if (items.empty()) return;
  std::fprintf(out, "          %-10s", label);
  for (const Item& item : items) std::fprintf(out, " %s", format(item).c_str());
  std::fputs("\n", out);
}

// The export refuses a show whose companions count otherwise than its cue
// file (a file of another show, or of another version of this one): a cue
// file is judged against the companions beside it, a companion against the
// cue file beside it.
std::optional<Damage> DisagreeingCompanion(FileSystem& files, const std::string& path,
                                           std::span<const std::uint8_t> bytes) {
  const ShowFamily* family = FamilyOfShowFile(path);
  // Companions are found by name, so a file whose family was told only by its first word is not
  // compared with any.
  if (family == nullptr) return std::nullopt;
  const std::span<const char* const> counted = family->CountedCompanions();
  // CountsDisagree takes the cue file first. The two calls below keep that order, although the
  // inspected file is the cue file in one and the companion in the other.
  auto disagree = [family](std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion) {
    return family->CountsDisagree(cue_file, companion);
  };
  // Nothing comes back for a file that is absent, unreadable or larger than kMaxShowFileSize; the
  // callers then skip the comparison, so a missing companion is not damage.
  auto read = [&files](const std::string& other) -> std::optional<FileBytes> {
    if (!files.Exists(other)) return std::nullopt;
    return ReadWholeFile(files, other, kMaxShowFileSize);
  };
  const std::string extension = LowerExtension(path);
  auto damage = [](const std::string& other) {
    // Offset 0, because the disagreement lies in the header and not in one record.
    return Damage{0, "its header counts otherwise than that of " + other + ": a file of another show"};
  };
  if (extension == ".cue") {
    // The first companion that disagrees is reported, and the rest are not read.
    for (const char* companion_extension : counted) {
      const std::string companion = CompanionOf(files, path, companion_extension);
      const std::optional<FileBytes> companion_bytes = read(companion);
      if (companion_bytes && disagree(bytes, *companion_bytes)) return damage(companion);
    }
    return std::nullopt;
  }
  for (const char* companion_extension : counted) {
    // `extension` is in lower case already, so an entry of `counted` has to be in lower case to
    // match.
    if (extension != companion_extension) continue;
    const std::string cue = CompanionOf(files, path, ".cue");
    const std::optional<FileBytes> cue_bytes = read(cue);
    if (cue_bytes && disagree(*cue_bytes, bytes)) return damage(cue);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShowFileInspection> InspectShowFile(const std::string& path, bool levels, std::string& error) {
  DiskFiles files;
  return InspectShowFile(files, path, levels, error);
}

std::optional<ShowFileInspection> InspectShowFile(FileSystem& files, const std::string& path, bool levels,
                                                  std::string& error) {
  InputFailure failure;
  std::optional<FileBytes> bytes = ReadWholeFile(files, path, kMaxShowFileSize, failure);
  if (!bytes) {
    // With the system's reason: no such file, permission denied, name too long.
    const bool cannot_open = failure == InputFailure::kCannotOpen || failure == InputFailure::kNoPermission ||
                             failure == InputFailure::kNameTooLong;
    // The prefix goes only to failures to open the file; others, such as a file that is too large,
    // are described without it.
    error = (cannot_open ? "can't open " : "") + DescribeInputFailure(failure, path);
    return std::nullopt;
  }
  std::optional<ShowFileInspection> inspection = InspectShowBytes(path, *bytes, levels, error);
  // Asked only when the family's own reading found no damage, so that the earlier finding, with
  // its offset, is not overwritten.
  if (inspection && !inspection->damage) inspection->damage = DisagreeingCompanion(files, path, *bytes);
  return inspection;
}

std::optional<ShowFileInspection> InspectShowBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                                                   bool levels, std::string& error) {
  const ShowFamily* family = FamilyOfShowFile(path);
  if (family == nullptr) {
    // The name settled nothing, so the file's first two bytes are compared with each family's
    // header size: a first word of 84 picks Quill, 128 picks R8. The loop does not stop at a
    // match, so a later family with the same size would win.
    const std::uint16_t first_word = ByteReader(bytes).U16LittleEndianAt(0);
    for (const ShowFamily* candidate : Families()) {
      if (first_word == candidate->FileHeaderSize()) family = candidate;
    }
  }
  if (family == nullptr) {
    // This is the only failure here; the family's Inspect reports trouble in the bytes as damage
    // instead.
    error = path + " is " + NoFamilyPhrase();
    return std::nullopt;
  }
  const std::string extension = LowerExtension(path);
  // A file of a show's name is judged as the export reads that file.
  InspectedFileKind kind = InspectedFileKind::kOtherFile;
  if (extension == ".cue") kind = InspectedFileKind::kCueFile;
  if (extension == ".lib") kind = InspectedFileKind::kLibraryFile;
  if (extension == ".pat") kind = InspectedFileKind::kPatchFile;
  if (extension == ".txt") kind = InspectedFileKind::kPlayTextFile;
  if (extension == ".mix") kind = InspectedFileKind::kDeviceFile;
  return family->Inspect(bytes, kind, levels);
}

void PrintInspectionText(std::FILE* out, const std::string& path, const ShowFileInspection& inspection) {
  std::fprintf(out, "%s: %s %s\n", path.c_str(), inspection.family.c_str(), inspection.file_kind.c_str());
  std::fputs("header\n", out);
  for (const InspectedField& field : inspection.header) {
    std::fprintf(out, "  %-28s %ld\n", field.name.c_str(), field.value);
  }
  if (!inspection.records.empty()) {
    std::fputs("records\n", out);
    // These widths match those of the record lines below; change both together or the columns
    // part.
    std::fprintf(out, "  %8s  %-22s %6s %4s %6s  %s\n", "offset", "kind", "number", "list", "length", "companions");
  }
  for (const InspectedRecord& record : inspection.records) {
    std::string kind(RecordKindName(record.type));
    // A type without a name shows its code as well, so 0x1F prints as "unknown (0x1F)". The 16
    // bytes hold even a full 32-bit value in hex, 13 characters and the terminator.
    if (kind == "unknown") {
      char hex[16];
      std::snprintf(hex, sizeof hex, " (0x%02X)", record.type);
      kind += hex;
    }
    std::fprintf(out, "  %8zu  %-22s %6s %4d %6zu  %s", record.offset, kind.c_str(),
                 FormatOneDecimal(record.number).c_str(), record.cue_list, record.length,
                 CompanionList(record, ",").c_str());
    // An empty text is left out here, while the JSON keeps it as an empty string.
    if (record.text && !record.text->empty()) std::fprintf(out, "  \"%s\"", record.text->c_str());
    std::fputs("\n", out);
    if (!record.levels_decoded) continue;
    auto level = [](const InspectedLevel& l) { return std::to_string(l.number) + "@" + std::to_string(l.level); };
    PrintLevelLine(out, "channels", record.channels, level);
    PrintLevelLine(out, "scrollers", record.scrollers, level);
    std::size_t i = 0;
    // One line for each run of equal spot numbers: spots 1, 1, 2 give a line for 1 with two values
    // and a line for 2. The inner loop takes at least the entry that set `spot`, so the outer one
    // always advances. A spot that comes back after another gets a second line.
    while (i < record.spot_values.size()) {
      const int spot = record.spot_values[i].spot;
      std::vector<InspectedSpotValue> values;
      for (; i < record.spot_values.size() && record.spot_values[i].spot == spot; ++i) values.push_back(record.spot_values[i]);
      const std::string label = std::string("spot ").append(std::to_string(spot));
      PrintLevelLine(out, label.c_str(), values, [](const InspectedSpotValue& v) {
        return std::to_string(v.slot) + "@" + std::to_string(v.value);
      });
    }
  }
  if (inspection.damage) {
    std::fprintf(out, "damaged at offset %zu: %s\n", inspection.damage->offset, inspection.damage->reason.c_str());
  }
}

void PrintInspectionJson(std::FILE* out, const std::string& path, const ShowFileInspection& inspection) {
  // The object is written piece by piece. Each list puts its comma before every item but the
  // first, so no comma trails and empty lists stay valid JSON.
  std::fprintf(out, "{\n  \"file\": %s,\n  \"family\": %s,\n  \"kind\": %s,\n  \"header\": {", JsonFileName(path).c_str(),
               JsonString(inspection.family).c_str(), JsonString(inspection.file_kind).c_str());
  for (std::size_t i = 0; i < inspection.header.size(); ++i) {
    std::fprintf(out, "%s\n    %s: %ld", i == 0 ? "" : ",", JsonString(inspection.header[i].name).c_str(),
                 inspection.header[i].value);
  }
  std::fputs("\n  },\n  \"records\": [", out);
  for (std::size_t r = 0; r < inspection.records.size(); ++r) {
    const InspectedRecord& record = inspection.records[r];
    // The number is written as a string, in the same one-decimal form as in the listing; "type"
    // carries the raw code that "kind" names.
    std::fprintf(out, "%s\n    {\"offset\": %zu, \"type\": %d, \"kind\": %s, \"number\": %s, \"cue_list\": %d, \"length\": %zu",
                 r == 0 ? "" : ",", record.offset, record.type, JsonString(RecordKindName(record.type)).c_str(),
                 JsonString(FormatOneDecimal(record.number)).c_str(), record.cue_list, record.length);
    // The two companion keys, like "text" and the level lists below, are there only when the
    // record has them, so a reader of the JSON must allow for their absence.
    if (record.has_companion_flags) {
      std::fprintf(out, ", \"companion_flags\": %d, \"companions\": [", record.companion_flags);
      const auto names = CompanionNames(record.companion_flags);
      for (std::size_t i = 0; i < names.size(); ++i) {
        std::fprintf(out, "%s%s", i == 0 ? "" : ", ", JsonString(names[i]).c_str());
      }
      std::fputs("]", out);
    }
    if (record.text) std::fprintf(out, ", \"text\": %s", JsonString(*record.text).c_str());
    if (record.levels_decoded) {
      // Once levels are decoded, all three lists are written, empty ones as []. That tells "no
      // levels" from "levels not decoded".
      auto levels = [out](const char* name, const std::vector<InspectedLevel>& items) {
        std::fprintf(out, ", \"%s\": [", name);
        for (std::size_t i = 0; i < items.size(); ++i) {
          std::fprintf(out, "%s{\"number\": %d, \"level\": %d}", i == 0 ? "" : ", ", items[i].number, items[i].level);
        }
        std::fputs("]", out);
      };
      levels("channels", record.channels);
      levels("scrollers", record.scrollers);
      std::fputs(", \"spot_values\": [", out);
      for (std::size_t i = 0; i < record.spot_values.size(); ++i) {
        const InspectedSpotValue& v = record.spot_values[i];
        std::fprintf(out, "%s{\"spot\": %d, \"slot\": %d, \"value\": %d}", i == 0 ? "" : ", ", v.spot, v.slot, v.value);
      }
      std::fputs("]", out);
    }
    std::fputs("}", out);
  }
  std::fputs("\n  ],\n  \"damage\": ", out);
  // The "damage" key is always written, null when there is none, and either branch closes the
  // object.
  if (inspection.damage) {
    std::fprintf(out, "{\"offset\": %zu, \"reason\": %s}\n}\n", inspection.damage->offset,
                 JsonString(inspection.damage->reason).c_str());
  } else {
    std::fputs("null\n}\n", out);
  }
}

void PrintInspectionFailureJson(std::FILE* out, const std::string& path, const std::string& error) {
  // Has "failure" where a successful inspection has "family" and the rest, so the key tells the
  // two apart.
  std::fprintf(out, "{\n  \"file\": %s,\n  \"failure\": %s\n}\n", JsonFileName(path).c_str(), JsonString(error).c_str());
}

}  // namespace ustconv
