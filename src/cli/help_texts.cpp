#include "cli/help_texts.h"

#include <algorithm>

namespace ustconv {

std::string JoinedList(const std::vector<std::string>& items, std::string_view last_joint) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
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

std::string FamilyKeys(std::string_view last_joint) {
  std::vector<std::string> keys;
  for (const ShowFamily* family : Families()) keys.emplace_back(family->Key());
  return JoinedList(keys, last_joint);
}

const ShowFamily& FirstFamily() { return *Families().front(); }

const ShowFamily& LastFamily() { return *Families().back(); }

std::string ExampleShowName(const ShowFamily& family, std::string_view number_and_extension) {
  return std::string(family.ShowLetters().substr(0, 1)) + std::string(number_and_extension);
}

std::string ExampleLine(std::string_view command, std::size_t column, std::string_view what) {
  std::string line = "  ustconv " + std::string(command);
  line.append(std::max<std::size_t>(3, column > line.size() ? column - line.size() : 0), ' ');
  return line + std::string(what) + "\n";
}

}  // namespace ustconv
