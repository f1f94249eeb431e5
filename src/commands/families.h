// The registry: the one list of the console families the program knows.
// Every command, subcommand, window button, file filter and show-name rule
// outside the families' folders is made from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "showfile/show_family.h"

namespace ustconv {

// Every family, in the order the commands list them.
std::span<const ShowFamily* const> Families();

// The family whose show names start with the first letter of the file name
// of `path` (cXXXY.* Quill, vXXXY.* R8, in either case); nothing when none.
const ShowFamily* FamilyOfShowName(std::string_view path);
// The family of `key` ("quill", "r8"), in any case of letters.
const ShowFamily* FamilyWithKey(std::string_view key);
// The show letters of every family ("cCvV").
std::string AllShowLetters();
// Every family's show name with `extension`: "cXXXY.cue, vXXXY.cue".
std::string ShowNamePatterns(std::string_view extension);
// `items` joined by ", ", the last two by `last_joint`: "quill, r8 or lantern".
std::string JoinedList(const std::vector<std::string>& items, std::string_view last_joint);
// Every family's name so joined: "Quill or R8"; with the first one's
// article: "a Quill or R8".
std::string FamilyNames(std::string_view last_joint);
std::string FamilyNamesWithArticle(std::string_view last_joint);
// IsShowTextName and ShowNumberOf (core/show_names.h) with every family's letters.
bool IsShowTextFile(std::string_view path);
std::optional<std::string> ShowNumberOfFile(std::string_view path);

// Show text, or a show of one family.
struct ShowForm {
  const ShowFamily* family = nullptr;  // none: show text
  bool is_text() const { return family == nullptr; }
  friend bool operator==(const ShowForm&, const ShowForm&) = default;
};

// The family of `name` (Name(): "Quill"), as the show model keeps it.
const ShowFamily* FamilyNamed(std::string_view name);

// A family added to the list for as long as this lives (a family built
// outside the program's own folders, or one a test makes). Registrations
// end in the reverse order they began.
class FamilyRegistration {
 public:
  explicit FamilyRegistration(const ShowFamily& family);
  FamilyRegistration(const FamilyRegistration&) = delete;
  FamilyRegistration& operator=(const FamilyRegistration&) = delete;
  ~FamilyRegistration();

 private:
  const ShowFamily& family_;
};

}  // namespace ustconv
