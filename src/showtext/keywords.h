// The keywords of show text that the importers read. Both dialects name
// the same keywords; which of them a dialect reads, and how, is its own
// (its keyword classes).
#pragma once

#include <cstddef>
#include <string_view>

namespace ustconv {

enum class ShowTextKeyword {
  kNone,
  kManufacturer,
  kConsole,
  kSet,
  kPatch,
  kPatchScroller,
  kScrollerToChannel,
  kInputToChannel,
  kPatchXy,
  kPatchSpot,
  kDeviceDefinition,
  kPlayText,
  kDiskVersion,
  kEndData,
  kCue,
  kPositionLibrary,
  kColourLibrary,
  kGoboLibrary,
  kCueList,
  kText,
  kChannel,
  kPart,
  kScroller,
  kLink,
  kUp,
  kDown,
  kPartTime,
  kDelay,
  kLoop,
  kSpot,  // the last: kShowTextKeywords counts up to it
};
inline constexpr std::size_t kShowTextKeywords = static_cast<std::size_t>(ShowTextKeyword::kSpot) + 1;

// How a dialect takes the lines of a keyword.
enum class KeywordClass { kNone, kHeader, kRecord, kContent };

// The keyword that an upper-cased token 0 names, compared whole; kNone for
// any other word. Tokens keep ten characters, so MANUFACTURER arrives as
// "MANUFACTUR" and $PATCHSCRLR as "$PATCHSCRL".
ShowTextKeyword ShowTextKeywordOf(std::string_view token);

}  // namespace ustconv
