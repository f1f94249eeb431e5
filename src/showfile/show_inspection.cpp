#include "showfile/show_inspection.h"

#include "showfile/show_records.h"

namespace ustconv {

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
      return "unknown";
  }
}

std::vector<std::string_view> CompanionNames(std::uint16_t flags) {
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
