/*
 * Keeps the process's one list of console families and answers questions about them by walking it
 * in list order. Lookups go by the first letter of a file name, by key or by name, and the
 * letters, patterns and phrases come from the same walk. Nothing is cached, so a
 * FamilyRegistration shows in the next call. Where two families would match, the earlier one wins.
 */
#include "commands/families.h"

#include <algorithm>

#include "core/ascii_case.h"
#include "core/show_names.h"
#include "quill/quill_family.h"
#include "r8/r8_family.h"

namespace ustconv {

namespace {

// The built-in families first; registered ones after them.
std::vector<const ShowFamily*>& FamilyList() {
  // Being local, the list is built at the first call, so a registration that runs before main
  // still finds the built-in families ahead of it.
  static std::vector<const ShowFamily*> families = {&quill::Family(), &r8::Family()};
  return families;
}

}  // namespace

// The span views the vector's own storage, which a registration may move or shorten: take a new
// span after one begins or ends.
std::span<const ShowFamily* const> Families() { return FamilyList(); }

const ShowFamily* FamilyOfShowName(std::string_view path) {
  const std::string file_name = FileNameOf(path);
  if (file_name.empty()) return nullptr;
  for (const ShowFamily* family : Families()) {
    if (family->ShowLetters().find(file_name[0]) != std::string_view::npos) return family;
  }
  return nullptr;
}

const ShowFamily* FamilyWithKey(std::string_view key) {
  for (const ShowFamily* family : Families()) {
    const std::string_view own = family->Key();
    if (EqualsIgnoringCase(own, key)) {
      return family;
    }
  }
  return nullptr;
}

const ShowFamily* FamilyNamed(std::string_view name) {
  for (const ShowFamily* family : Families()) {
    if (family->Name() == name) return family;
  }
  return nullptr;
}

std::string AllShowLetters() {
  std::string letters;
  for (const ShowFamily* family : Families()) letters += family->ShowLetters();
  return letters;
}

std::string ShowNamePatterns(std::string_view extension) {
  std::string patterns;
  for (const ShowFamily* family : Families()) {
    if (!patterns.empty()) patterns += ", ";
    patterns += family->ShowLetters().substr(0, 1);
    patterns += "XXXY";
    patterns += extension;
  }
  return patterns;
}

std::string JoinedList(const std::vector<std::string>& items, std::string_view last_joint) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // `last_joint` brings its own spaces: with " or ", three items give "a, b or c", two give "a
    // or b", and one gets no joint.
    if (i != 0) list += i + 1 == items.size() ? last_joint : std::string_view(", ");
    list += items[i];
  }
  return list;
}

std::string FamilyNames(std::string_view last_joint) {
  std::vector<std::string> names;
  for (const ShowFamily* family : Families()) names.emplace_back(family->Name());
  return JoinedList(names, last_joint);
}

std::string FamilyNamesWithArticle(std::string_view last_joint) {
  std::vector<std::string> names;
  for (const ShowFamily* family : Families()) {
    names.emplace_back(names.empty() ? family->NameWithArticle() : family->Name());
  }
  return JoinedList(names, last_joint);
}

bool IsShowTextFile(std::string_view path) { return IsShowTextName(path, AllShowLetters()); }

std::optional<std::string> ShowNumberOfFile(std::string_view path) { return ShowNumberOf(path, AllShowLetters()); }

FamilyRegistration::FamilyRegistration(const ShowFamily& family) : family_(family) {
  // The list holds the address of the caller's object, not a copy, so the family must outlive this
  // registration.
  FamilyList().push_back(&family_);
}

FamilyRegistration::~FamilyRegistration() {
  std::vector<const ShowFamily*>& families = FamilyList();
  // The erase needs an entry to be found; the one the constructor added is still there.
  families.erase(std::find(families.begin(), families.end(), &family_));
}

}  // namespace ustconv
