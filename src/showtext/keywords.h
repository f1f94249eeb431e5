// The keywords of show text that the importers read. Both dialects name
// the same keywords; which of them a dialect reads, and how, is its own
// (its keyword classes).
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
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

// A dialect's class of every keyword, indexed by ShowTextKeyword: the
// keywords it does not name are kNone.
class KeywordClasses {
 public:
  constexpr KeywordClasses(std::initializer_list<ShowTextKeyword> header, std::initializer_list<ShowTextKeyword> record,
                           std::initializer_list<ShowTextKeyword> content) {
    for (ShowTextKeyword keyword : header) classes_[static_cast<std::size_t>(keyword)] = KeywordClass::kHeader;
    for (ShowTextKeyword keyword : record) classes_[static_cast<std::size_t>(keyword)] = KeywordClass::kRecord;
    for (ShowTextKeyword keyword : content) classes_[static_cast<std::size_t>(keyword)] = KeywordClass::kContent;
  }
  constexpr KeywordClass operator[](ShowTextKeyword keyword) const {
    return classes_[static_cast<std::size_t>(keyword)];
  }

 private:
  std::array<KeywordClass, kShowTextKeywords> classes_{};
};

// The keyword that an upper-cased token 0 names, compared whole; kNone for
// any other word. Tokens keep ten characters, so MANUFACTURER arrives as
// "MANUFACTUR" and $PATCHSCRLR as "$PATCHSCRL".
ShowTextKeyword ShowTextKeywordOf(std::string_view token);

}  // namespace ustconv
