#include "showtext/keywords.h"

#include <array>
#include <cstddef>

#include "showtext/scanner.h"

namespace ustconv {

namespace {

struct KeywordName {
  std::string_view text;
  ShowTextKeyword keyword = ShowTextKeyword::kNone;
};

// Within each length the most frequent come first: CHAN and $$SPOT lines
// make up most of a show text.
constexpr std::array<KeywordName, 29> kKeywordNames = {{
    {"CHAN", ShowTextKeyword::kChannel},
    {"$$SPOT", ShowTextKeyword::kSpot},
    {"CUE", ShowTextKeyword::kCue},
    {"TEXT", ShowTextKeyword::kText},
    {"UP", ShowTextKeyword::kUp},
    {"DOWN", ShowTextKeyword::kDown},
    {"LINK", ShowTextKeyword::kLink},
    {"$$LOOP", ShowTextKeyword::kLoop},
    {"$$DELAY", ShowTextKeyword::kDelay},
    {"$QLIST", ShowTextKeyword::kCueList},
    {"PART", ShowTextKeyword::kPart},
    {"$$PTIME", ShowTextKeyword::kPartTime},
    {"$$SCROLLER", ShowTextKeyword::kScroller},
    {"$LIB_P", ShowTextKeyword::kPositionLibrary},
    {"$LIB_C", ShowTextKeyword::kColourLibrary},
    {"$LIB_G", ShowTextKeyword::kGoboLibrary},
    {"MANUFACTUR", ShowTextKeyword::kManufacturer},
    {"CONSOLE", ShowTextKeyword::kConsole},
    {"SET", ShowTextKeyword::kSet},
    {"PATCH", ShowTextKeyword::kPatch},
    {"$PATCHSCRL", ShowTextKeyword::kPatchScroller},
    {"$SCRL2CHAN", ShowTextKeyword::kScrollerToChannel},
    {"$INP2CHAN", ShowTextKeyword::kInputToChannel},
    {"$PATCHXY", ShowTextKeyword::kPatchXy},
    {"$PATCHSPOT", ShowTextKeyword::kPatchSpot},
    {"$DEVICEDEF", ShowTextKeyword::kDeviceDefinition},
    {"$PLAYTEXT", ShowTextKeyword::kPlayText},
    {"$DISKVER", ShowTextKeyword::kDiskVersion},
    {"ENDDATA", ShowTextKeyword::kEndData},
}};

// The names ordered by length, and where each length begins: every line is
// looked up, so a token is compared only with the names of its own length,
// and in full only when its last character matches.
struct NamesByLength {
  std::array<KeywordName, kKeywordNames.size()> names{};
  std::array<std::size_t, kMaxTokenLength + 2> first{};
};

constexpr NamesByLength MakeNamesByLength() {
  NamesByLength table;
  std::size_t next = 0;
  for (std::size_t length = 0; length <= kMaxTokenLength; ++length) {
    table.first[length] = next;
    for (const KeywordName& name : kKeywordNames) {
      if (name.text.size() == length) table.names[next++] = name;
    }
  }
  table.first[kMaxTokenLength + 1] = next;
  return table;
}
constexpr NamesByLength kNamesByLength = MakeNamesByLength();
static_assert(kNamesByLength.first[kMaxTokenLength + 1] == kKeywordNames.size(), "a keyword longer than a token");

// Texts of one length compared here rather than by a call to memcmp: they
// are at most ten characters.
bool SameText(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

ShowTextKeyword ShowTextKeywordOf(std::string_view token) {
  if (token.empty() || token.size() > kMaxTokenLength) return ShowTextKeyword::kNone;
  for (std::size_t i = kNamesByLength.first[token.size()]; i < kNamesByLength.first[token.size() + 1]; ++i) {
    const KeywordName& name = kNamesByLength.names[i];
    if (name.text.back() == token.back() && SameText(name.text, token)) return name.keyword;
  }
  return ShowTextKeyword::kNone;
}

}  // namespace ustconv
