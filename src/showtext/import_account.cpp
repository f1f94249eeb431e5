#include "showtext/import_account.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "showtext/json.h"
#include "showtext/scanner.h"

namespace ustconv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperCaseOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseOf(c);
  return upper;
}

// True when `text` upper-cased is `upper`.
bool EqualsUpperCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperCaseOf(text[i]) != upper[i]) return false;
  }
  return true;
}

// Lines without a keyword the account names: empty ones and comments.
bool IsComment(std::string_view first_word) { return first_word.starts_with('!'); }

// True when every value after the first word is a zero: 0, 0.0, 0:00, H0.
bool HoldsOnlyZeros(std::string_view line) {
  std::string_view rest = TextAfterFirstWord(line, true);
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsTokenSeparator(rest[i])) ++i;
    std::size_t start = i;
    while (i < rest.size() && !IsTokenSeparator(rest[i])) ++i;
    std::string_view token = rest.substr(start, i - start);
    if (token.empty()) break;
    if (token[0] == 'H' || token[0] == 'h') token.remove_prefix(1);
    if (token.empty() || token.find_first_not_of("0.:") != std::string_view::npos) return false;
  }
  return true;
}

// Keywords of lines that hold nothing a show stores.
bool CarriesNothing(std::string_view keyword) { return keyword == "IDENT" || keyword == "CLEAR"; }

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

ForeignKeyword ClassifyForeignKeyword(std::string_view keyword) {
  if (keyword == "GROUP" || keyword == "SUB") return ForeignKeyword::kOpensBlock;
  if (CarriesNothing(keyword)) return ForeignKeyword::kClosesBlock;
  if (keyword.starts_with('$') && !keyword.starts_with("$$")) return ForeignKeyword::kOpensBlock;
  return ForeignKeyword::kInBlock;
}

bool IsStorableCueNumber(std::string_view token) {
  std::size_t point = token.find('.');
  std::string_view whole = token.substr(0, point);
  std::string_view tenths = point == std::string_view::npos ? std::string_view() : token.substr(point + 1);
  if (point != std::string_view::npos && tenths.size() != 1) return false;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(tenths.begin(), tenths.end(), IsDigit)) {
    return false;
  }
  if (whole.empty() && tenths.empty()) return false;
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  return whole.size() <= 3;
}

void ImportAccount::Line(std::size_t line_number, std::string_view line, bool read) {
  Line(line_number, ShowTextKeyword::kNone, FirstWordOf(line), line, read);
}

void ImportAccount::Line(std::size_t line_number, ShowTextKeyword keyword, std::string_view first_word,
                         std::string_view line, bool read) {
  ++lines_;
  if (first_word.empty()) {
    ++empty_lines_;
    return;
  }
  if (IsComment(first_word)) {
    ++comment_lines_;
    return;
  }
  // A keyword names the whole first word only when that was not cut to a
  // token's length (MANUFACTURER is not MANUFACTUR). Other words come in
  // runs too (a block of lines of another console): the last one is kept.
  const bool known = keyword != ShowTextKeyword::kNone && first_word.size() <= kMaxTokenLength;
  KeywordEntry*& entry = known ? known_keywords_[static_cast<std::size_t>(keyword)] : last_other_word_;
  if (entry == nullptr || !(known || EqualsUpperCase(first_word, entry->first))) {
    std::string upper = UpperCase(first_word);
    auto found = keywords_.find(upper);
    if (found == keywords_.end()) found = keywords_.emplace(std::move(upper), KeywordLines{}).first;
    entry = &*found;
  }
  KeywordLines& tally = entry->second;
  if (read) {
    ++tally.read;
    return;
  }
  if (tally.skipped++ == 0) tally.first_skipped_line = line_number;
  if (!HoldsOnlyZeros(line)) ++tally.skipped_with_values;
  if (in_skipped_block()) ++skipped_blocks_.find(in_skipped_block_)->second.lines;
}

void ImportAccount::BlockSkipped(std::size_t line_number, std::string_view first_word) {
  in_skipped_block_ = UpperCase(first_word);
  auto found = skipped_blocks_.find(in_skipped_block_);
  if (found == skipped_blocks_.end()) found = skipped_blocks_.emplace(in_skipped_block_, SkippedBlocks{}).first;
  if (found->second.count++ == 0) found->second.first_line = line_number;
}

void ImportAccount::CueFound(unsigned cue_list) { ++cues_by_list_[cue_list]; }

void ImportAccount::BeyondLimits(std::size_t line_number, std::string_view what) {
  auto found = beyond_limits_.find(what);
  if (found == beyond_limits_.end()) found = beyond_limits_.emplace(std::string(what), Occurrences{}).first;
  if (found->second.count++ == 0) found->second.first_line = line_number;
}

void ImportAccount::CueNumberNotStorable(std::size_t line_number, std::string_view number) {
  if (unstorable_cues_.count++ == 0) {
    unstorable_cues_.first_line = line_number;
    first_unstorable_cue_ = std::string(number);
  }
}

std::size_t ImportAccount::cues() const {
  std::size_t total = 0;
  for (const auto& [list, count] : cues_by_list_) total += count;
  return total;
}

bool ImportAccount::LeftSomethingBehind() const {
  for (const auto& [keyword, tally] : keywords_) {
    if (tally.skipped_with_values != 0 && !CarriesNothing(keyword)) return true;
  }
  return !skipped_blocks_.empty() || !beyond_limits_.empty() || unstorable_cues_.count != 0;
}

std::string ImportAccount::Summary() const {
  constexpr std::size_t kNamedKeywords = 6;
  std::vector<std::pair<std::string, KeywordLines>> skipped;
  for (const auto& [keyword, tally] : keywords_) {
    // The lines that open skipped blocks are named with the blocks.
    if (tally.skipped_with_values != 0 && !CarriesNothing(keyword) && !skipped_blocks_.contains(keyword)) {
      skipped.emplace_back(keyword, tally);
    }
  }
  std::stable_sort(skipped.begin(), skipped.end(), [](const auto& a, const auto& b) {
    return a.second.skipped_with_values > b.second.skipped_with_values;
  });
  std::vector<std::string> items;
  if (!skipped.empty()) {
    std::string item = "lines skipped:";
    for (std::size_t i = 0; i < skipped.size() && i < kNamedKeywords; ++i) {
      item += (i == 0 ? " " : ", ") + skipped[i].first + " " + std::to_string(skipped[i].second.skipped_with_values);
    }
    if (skipped.size() > kNamedKeywords) item += " and " + Plural(skipped.size() - kNamedKeywords, "other", "others");
    items.push_back(item);
  }
  if (!skipped_blocks_.empty()) {
    std::size_t blocks = 0;
    std::string names;
    for (const auto& [keyword, block] : skipped_blocks_) {
      blocks += block.count;
      names += (names.empty() ? "" : ", ") + keyword;
    }
    items.push_back(Plural(blocks, "block", "blocks") + " skipped (" + names + ")");
  }
  if (!beyond_limits_.empty()) {
    std::size_t entries = 0;
    for (const auto& [what, occurrences] : beyond_limits_) entries += occurrences.count;
    items.push_back(Plural(entries, "entry", "entries") + " beyond the show's limits");
  }
  if (unstorable_cues_.count != 0) {
    items.push_back(Plural(unstorable_cues_.count, "cue", "cues") + " whose number the show cannot store (" +
                    first_unstorable_cue_ + " on line " + std::to_string(unstorable_cues_.first_line) + ")");
  }
  std::string text = "\nWarning - not imported from the show text: ";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : "; ") + items[i];
  return text + " !!!\n";
}

std::string ImportAccount::Report() const {
  std::string text;
  auto line = [&text](const std::string& item) { text += item + "\n"; };
  std::size_t read_lines = 0;
  std::size_t skipped_lines = 0;
  for (const auto& [keyword, tally] : keywords_) {
    read_lines += tally.read;
    skipped_lines += tally.skipped;
  }
  line("lines: " + std::to_string(lines_) + " (" + std::to_string(read_lines) + " read, " +
       std::to_string(skipped_lines) + " skipped, " + Plural(comment_lines_, "comment", "comments") + ", " +
       std::to_string(empty_lines_) + " empty)");
  std::string read = "keywords read:";
  for (const auto& [keyword, tally] : keywords_) {
    if (tally.read != 0) read += " " + keyword + " " + std::to_string(tally.read);
  }
  line(read);
  for (const auto& [keyword, tally] : keywords_) {
    if (tally.skipped == 0) continue;
    line("skipped: " + keyword + " " + Plural(tally.skipped, "line", "lines") + ", first on line " +
         std::to_string(tally.first_skipped_line) +
         (tally.skipped_with_values == tally.skipped
              ? ""
              : ", " + std::to_string(tally.skipped - tally.skipped_with_values) + " of them with zeros only"));
  }
  for (const auto& [keyword, block] : skipped_blocks_) {
    line("skipped blocks: " + keyword + " " + std::to_string(block.count) + ", first on line " +
         std::to_string(block.first_line) + ", " + Plural(block.lines, "line", "lines") + " in all");
  }
  std::string cues = "cues: " + std::to_string(this->cues());
  if (!cues_by_list_.empty()) {
    cues += " in " + Plural(cues_by_list_.size(), "cue list", "cue lists") + " (";
    bool first = true;
    for (const auto& [list, count] : cues_by_list_) {
      cues += (first ? "list " : ", list ") + std::to_string(list) + ": " + std::to_string(count);
      first = false;
    }
    cues += ")";
  }
  line(cues);
  line("library entries: " + std::to_string(library_entries_));
  for (const auto& [what, occurrences] : beyond_limits_) {
    line("beyond the show's limits: " + what + " " + std::to_string(occurrences.count) + ", first on line " +
         std::to_string(occurrences.first_line));
  }
  if (unstorable_cues_.count != 0) {
    line("cues whose number the show cannot store: " + std::to_string(unstorable_cues_.count) + ", first " +
         first_unstorable_cue_ + " on line " + std::to_string(unstorable_cues_.first_line));
  }
  return text;
}

std::string ImportAccount::Json() const {
  std::string json = "{\"lines\": " + std::to_string(lines_) + ", \"empty_lines\": " + std::to_string(empty_lines_) +
                     ", \"comment_lines\": " + std::to_string(comment_lines_) + ", \"keywords_read\": {";
  bool first = true;
  for (const auto& [keyword, tally] : keywords_) {
    if (tally.read == 0) continue;
    json += (first ? "" : ", ") + JsonString(keyword) + ": " + std::to_string(tally.read);
    first = false;
  }
  json += "}, \"keywords_skipped\": [";
  first = true;
  for (const auto& [keyword, tally] : keywords_) {
    if (tally.skipped == 0) continue;
    json += std::string(first ? "" : ", ") + "{\"keyword\": " + JsonString(keyword) +
            ", \"count\": " + std::to_string(tally.skipped) + ", \"first_line\": " +
            std::to_string(tally.first_skipped_line) +
            ", \"with_values\": " + std::to_string(tally.skipped_with_values) + "}";
    first = false;
  }
  json += "], \"blocks_skipped\": [";
  first = true;
  for (const auto& [keyword, block] : skipped_blocks_) {
    json += std::string(first ? "" : ", ") + "{\"keyword\": " + JsonString(keyword) +
            ", \"count\": " + std::to_string(block.count) + ", \"first_line\": " + std::to_string(block.first_line) +
            ", \"lines\": " + std::to_string(block.lines) + "}";
    first = false;
  }
  json += "], \"cues\": " + std::to_string(cues()) + ", \"cue_lists\": {";
  first = true;
  for (const auto& [list, count] : cues_by_list_) {
    json += std::string(first ? "" : ", ") + "\"" + std::to_string(list) + "\": " + std::to_string(count);
    first = false;
  }
  json += "}, \"library_entries\": " + std::to_string(library_entries_) + ", \"beyond_limits\": [";
  first = true;
  for (const auto& [what, occurrences] : beyond_limits_) {
    json += std::string(first ? "" : ", ") + "{\"entry\": " + JsonString(what) +
            ", \"count\": " + std::to_string(occurrences.count) +
            ", \"first_line\": " + std::to_string(occurrences.first_line) + "}";
    first = false;
  }
  json += "], \"unstorable_cue_numbers\": {\"count\": " + std::to_string(unstorable_cues_.count);
  if (unstorable_cues_.count != 0) {
    json += ", \"first_line\": " + std::to_string(unstorable_cues_.first_line) +
            ", \"first\": " + JsonString(first_unstorable_cue_);
  }
  return json + "}}";
}

}  // namespace ustconv
