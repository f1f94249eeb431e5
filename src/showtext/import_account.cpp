/*
 * Tallies what an import read from a show text and what it left out, and words the result in three
 * ways. While the text is parsed, Line counts each line by its first word, and the other recording
 * methods note skipped blocks, cues, entries beyond the limits and values not read as written.
 * Most tallies keep a count and the line of the first case, so a long text costs little memory.
 * Afterwards LeftSomethingBehind tells whether a warning is due, Summary words that warning, and
 * Report and Json give the full account.
 */
#include "showtext/import_account.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/ascii_case.h"
#include "showtext/json.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// Keywords are entered in upper case, so that the same word in different cases shares one tally.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseOf(c);
  return upper;
}

// What the account keeps of a word it names: its first characters only, so
// that a word of any length costs a few bytes and quotes as one short item.
// Words that begin alike up to there are counted as one.
std::string_view QuotedPart(std::string_view word) { return word.substr(0, ImportAccount::kQuotedTokenLength); }


// Lines without a keyword the account names: empty ones and comments.
bool IsComment(std::string_view first_word) { return first_word.starts_with('!'); }

// True when every value after the first word is a zero: 0, 0.0, 0:00, H0.
bool HoldsOnlyZeros(std::string_view line) {
  // A line with no values after its first word also passes, because the loop then meets no token
  // that could refuse it.
  std::string_view rest = TextAfterFirstWord(line, true);
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsTokenSeparator(rest[i])) ++i;
    std::size_t start = i;
    while (i < rest.size() && !IsTokenSeparator(rest[i])) ++i;
    std::string_view token = rest.substr(start, i - start);
    // Only separators were left at the end of the line.
    if (token.empty()) break;
    // The letter is dropped before the test, so H0 counts as a zero, while a bare H leaves nothing
    // and counts as a value.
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

// A token as the account names it; a value that is not there at all is missing.
std::string Quoted(std::string_view token) {
  // The word missing stands without quotes, which keeps it apart from a token that really reads
  // "missing".
  return token.empty() ? std::string("missing") : "\"" + std::string(token) + "\"";
}

// What became of a value: "no number", "beyond its field, left out", ...
std::string_view ValueOutcome(const ImportAccount::ValueEntry& entry) {
  if (entry.reading == ValueReading::kNotANumber) {
    return entry.rest_of_line_left_out ? "no number, left out with the rest of the line" : "no number, left out";
  }
  return entry.kept_at_limit ? "beyond its field, kept at its limit" : "beyond its field, left out";
}

}  // namespace

// Compares exactly, so the keyword must come in upper case. A single $ opens a block, while $$
// words stay within the one that is open, as do all words not named here.
ForeignKeyword ClassifyForeignKeyword(std::string_view keyword) {
  if (keyword == "GROUP" || keyword == "SUB") return ForeignKeyword::kOpensBlock;
  if (CarriesNothing(keyword)) return ForeignKeyword::kClosesBlock;
  if (keyword.starts_with('$') && !keyword.starts_with("$$")) return ForeignKeyword::kOpensBlock;
  return ForeignKeyword::kInBlock;
}

// Accepts up to three whole digits, leading zeros aside, and one optional tenth. "012.5" and ".5"
// pass; "1000", "12." and "12.34" do not.
bool IsStorableCueNumber(std::string_view token) {
  std::size_t point = token.find('.');
  std::string_view whole = token.substr(0, point);
  std::string_view tenths = point == std::string_view::npos ? std::string_view() : token.substr(point + 1);
  if (point != std::string_view::npos && tenths.size() != 1) return false;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(tenths.begin(), tenths.end(), IsDigit)) {
    return false;
  }
  if (whole.empty() && tenths.empty()) return false;
  // For a number of zeros only, find_first_not_of returns npos; the minimum turns that into
  // removing all the digits, and the number passes.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  return whole.size() <= 3;
}

// For callers that have not looked up the keyword: the line is tallied by its first word alone.
void ImportAccount::Line(std::size_t line_number, std::string_view line, bool read) {
  Line(line_number, ShowTextKeyword::kNone, FirstWordOf(line), line, read);
}

// Each line lands in exactly one count: empty, comment, read or skipped. The line total in Report
// therefore equals the sum of the four, provided that this is called once for each line.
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
  // A reference to the cached pointer, so that assigning `entry` below also fills the cache. The
  // cache relies on keywords_ leaving its entries in place when others are added.
  KeywordEntry*& entry = known ? known_keywords_[static_cast<std::size_t>(keyword)] : last_other_word_;
  // A known keyword's slot belongs to that keyword and needs no comparison. The slot for other
  // words is shared, so the name has to match before the entry is used again.
  if (entry == nullptr || !(known || EqualsUpperCase(QuotedPart(first_word), entry->first))) {
    std::string upper = UpperCase(QuotedPart(first_word));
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
  // Lines of zeros still count as skipped, but not as a loss: skipped_with_values is what
  // LeftSomethingBehind and Summary go by.
  if (!HoldsOnlyZeros(line)) ++tally.skipped_with_values;
  // BlockSkipped enters the block's name when it sets in_skipped_block_, so the lookup finds an
  // entry. The line that opens the block is counted in it only if BlockSkipped was called before
  // Line.
  if (in_skipped_block()) ++skipped_blocks_.find(in_skipped_block_)->second.lines;
}

// Blocks with the same opening word share one entry. Its line count therefore runs over all of
// them, while first_line stays that of the first.
void ImportAccount::BlockSkipped(std::size_t line_number, std::string_view first_word) {
  in_skipped_block_ = UpperCase(QuotedPart(first_word));
  auto found = skipped_blocks_.find(in_skipped_block_);
  if (found == skipped_blocks_.end()) found = skipped_blocks_.emplace(in_skipped_block_, SkippedBlocks{}).first;
  if (found->second.count++ == 0) found->second.first_line = line_number;
}

// The first cue of a list creates its count at zero, so cues_by_list_ holds only lists that have
// cues.
void ImportAccount::CueFound(unsigned cue_list) { ++cues_by_list_[cue_list]; }

void ImportAccount::BeyondLimits(std::size_t line_number, std::string_view what) {
  // Looked up by the view first, so that a string is built only for the first entry of its sort.
  auto found = beyond_limits_.find(what);
  if (found == beyond_limits_.end()) found = beyond_limits_.emplace(std::string(what), Occurrences{}).first;
  if (found->second.count++ == 0) found->second.first_line = line_number;
}

void ImportAccount::CueNumberNotStorable(std::size_t line_number, std::string_view number) {
  // Only the first such number is kept as an example; the later ones just raise the count.
  if (unstorable_cues_.count++ == 0) {
    unstorable_cues_.first_line = line_number;
    first_unstorable_cue_ = std::string(QuotedPart(number));
  }
}

// Lists at most kListedValues values, so that a text full of bad values cannot make the account
// grow without end. The callers keep the full counts themselves.
void ImportAccount::AddValue(std::size_t line_number, std::string_view field, std::string_view token,
                             ValueReading reading, bool kept_at_limit) {
  last_value_listed_ = values_.size() < kListedValues;
  if (last_value_listed_) {
    values_.push_back(
        ValueEntry{line_number, std::string(field), std::string(QuotedPart(token)), reading,
                   kept_at_limit});
  }
}

void ImportAccount::ValueLeftOut(std::size_t line_number, std::string_view field, std::string_view token,
                                 ValueReading reading) {
  // The count is raised whether or not the value is still listed; Report takes the number of
  // unlisted values from the difference.
  ++(reading == ValueReading::kBeyondField ? values_beyond_left_out_ : values_not_numbers_);
  AddValue(line_number, field, token, reading, false);
}

// Belongs directly after the ValueLeftOut it completes. When that value was no longer listed,
// values_.back() is an older one and must not be marked.
void ImportAccount::RestOfLineLeftOut() {
  if (last_value_listed_) values_.back().rest_of_line_left_out = true;
}

// Noted as beyond its field, but counted apart from the values left out, since the show does hold
// something for it.
void ImportAccount::ValueKeptAtLimit(std::size_t line_number, std::string_view field, std::string_view token) {
  ++values_kept_at_limit_;
  AddValue(line_number, field, token, ValueReading::kBeyondField, true);
}

// A line number of 0 stands for no Ctrl-Z, so `line_number` must be at least 1 for the note to
// show.
void ImportAccount::EndedAtCtrlZ(std::size_t line_number, std::uint64_t bytes_not_read) {
  ctrl_z_line_ = line_number;
  bytes_after_ctrl_z_ = bytes_not_read;
}

void ImportAccount::NoteCtrlZ(ShowTextReader& reader, std::size_t lines_read) {
  if (!reader.ended_at_ctrl_z()) return;
  // A Ctrl-Z as the last byte (a DOS end-of-file mark) leaves nothing behind.
  const std::uint64_t bytes = reader.CountBytesAfterCtrlZ();
  if (bytes != 0) EndedAtCtrlZ(lines_read + (reader.ctrl_z_starts_a_line() ? 1 : 0), bytes);
}

std::size_t ImportAccount::cues() const {
  std::size_t total = 0;
  for (const auto& [list, count] : cues_by_list_) total += count;
  return total;
}

// Skipped lines count only if they held values and their keyword is neither IDENT nor CLEAR. The
// other kinds of loss count from their first case on.
bool ImportAccount::LeftSomethingBehind() const {
  for (const auto& [keyword, tally] : keywords_) {
    if (tally.skipped_with_values != 0 && !CarriesNothing(keyword)) return true;
  }
  return !skipped_blocks_.empty() || !beyond_limits_.empty() || unstorable_cues_.count != 0 || !values_.empty() ||
         ctrl_z_line_ != 0 || end_data_missing_;
}

// Words the losses as one sentence, for an account in which LeftSomethingBehind is true; otherwise
// the list after the colon would be empty. Every loss that makes that method true yields an item
// here.
std::string ImportAccount::Summary() const {
  constexpr std::size_t kNamedKeywords = 6;
  std::vector<std::pair<std::string, KeywordLines>> skipped;
  for (const auto& [keyword, tally] : keywords_) {
    // The lines that open skipped blocks are named with the blocks.
    if (tally.skipped_with_values != 0 && !CarriesNothing(keyword) && !skipped_blocks_.contains(keyword)) {
      skipped.emplace_back(keyword, tally);
    }
  }
  // Puts the keywords with the most lost lines first, as only kNamedKeywords are named. The stable
  // sort leaves equal counts in the order of keywords_, so the same account always reads the same.
  std::stable_sort(skipped.begin(), skipped.end(), [](const auto& a, const auto& b) {
    return a.second.skipped_with_values > b.second.skipped_with_values;
  });
  std::vector<std::string> items;
  if (!skipped.empty()) {
    std::string item = "lines skipped:";
    for (std::size_t i = 0; i < skipped.size() && i < kNamedKeywords; ++i) {
      item += (i == 0 ? " " : ", ") + skipped[i].first + " " + std::to_string(skipped[i].second.skipped_with_values);
    }
    // With eight keywords skipped, six are named and the item ends in "and 2 others".
    if (skipped.size() > kNamedKeywords) item += " and " + Plural(skipped.size() - kNamedKeywords, "other", "others");
    items.push_back(item);
  }
  if (!skipped_blocks_.empty()) {
    std::size_t blocks = 0;
    std::string names;
    // The number covers every skipped block, but each opening word is named once: two GROUP blocks
    // and one SUB give 3 blocks and two names.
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
  // Summed from the counts and not from values_, which stops growing at kListedValues; the "more"
  // below thus includes values that were never listed.
  const std::size_t values = values_not_numbers_ + values_beyond_left_out_ + values_kept_at_limit_;
  if (values != 0) {
    constexpr std::size_t kNamedValues = 5;
    std::string item = "values not read as written:";
    for (std::size_t i = 0; i < values_.size() && i < kNamedValues; ++i) {
      const ValueEntry& entry = values_[i];
      item += (i == 0 ? " " : ", ") + entry.field + " " + Quoted(entry.token) + " on line " +
              std::to_string(entry.line) + " (" + std::string(ValueOutcome(entry)) + ")";
    }
    if (values > kNamedValues) item += " and " + std::to_string(values - kNamedValues) + " more";
    items.push_back(item);
  }
  if (ctrl_z_line_ != 0) {
    items.push_back("the text ends at a Ctrl-Z on line " + std::to_string(ctrl_z_line_) + ", " +
                    Plural(bytes_after_ctrl_z_, "byte", "bytes") + " after it not read");
  }
  if (end_data_missing_) items.push_back("no ENDDATA line: the text may be cut short");
  std::string text = "\nWarning - not imported from the show text: ";
  // Items are parted by semicolons because they hold commas of their own.
  for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : "; ") + items[i];
  return text + " !!!\n";
}

// Gives the whole account, one item a line. Unlike Summary it also tells of lines with zeros only,
// of IDENT and CLEAR lines and of the words that opened skipped blocks.
std::string ImportAccount::Report() const {
  std::string text;
  auto line = [&text](const std::string& item) { text += item + "\n"; };
  std::size_t read_lines = 0;
  std::size_t skipped_lines = 0;
  // The read and skipped totals are not kept while parsing but added up here from the keywords.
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
    // The zeros are mentioned only when there are some: 5 lines skipped, 3 of them with values,
    // end in "2 of them with zeros only".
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
  // The local string hides the method of the same name, hence the `this->`.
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
  for (const ValueEntry& entry : values_) {
    line("value not read as written: line " + std::to_string(entry.line) + ", " + entry.field + " " +
         Quoted(entry.token) + ": " + std::string(ValueOutcome(entry)));
  }
  const std::size_t values = values_not_numbers_ + values_beyond_left_out_ + values_kept_at_limit_;
  // Accounts for the values beyond kListedValues, so that the listed lines and this number
  // together make up the total.
  if (values > values_.size()) line("values not read as written, not listed: " + std::to_string(values - values_.size()));
  if (ctrl_z_line_ != 0) {
    line("ends at a Ctrl-Z on line " + std::to_string(ctrl_z_line_) + ": " +
         Plural(bytes_after_ctrl_z_, "byte", "bytes") + " after it not read");
  }
  if (end_data_missing_) line("no ENDDATA line: the text may be cut short");
  return text;
}

// Builds one JSON object by hand. `first` is set again before each list to place the commas, and
// words that come from the text pass through JsonString, as they may hold characters that JSON
// needs escaped. Sections without entries still appear, as empty lists or objects, so a reader
// finds the same top-level keys every time.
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
    // The std::string is needed because two character literals cannot be joined with +.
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
    // The list number is quoted because a JSON object's keys must be strings.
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
  // Without such a cue there is no first line or number to give, so both keys are left out and the
  // count of 0 stands alone.
  if (unstorable_cues_.count != 0) {
    json += ", \"first_line\": " + std::to_string(unstorable_cues_.first_line) +
            ", \"first\": " + JsonString(first_unstorable_cue_);
  }
  json += "}, \"values\": {\"not_numbers\": " + std::to_string(values_not_numbers_) +
          ", \"beyond_field_left_out\": " + std::to_string(values_beyond_left_out_) +
          ", \"beyond_field_kept_at_limit\": " + std::to_string(values_kept_at_limit_) + ", \"listed\": [";
  first = true;
  for (const ValueEntry& entry : values_) {
    // A missing value shows as an empty token here, not as the word Report uses. A value kept at
    // its limit says so before the rest of the line is considered.
    json += std::string(first ? "" : ", ") + "{\"line\": " + std::to_string(entry.line) +
            ", \"field\": " + JsonString(entry.field) + ", \"token\": " + JsonString(entry.token) +
            ", \"reading\": " +
            JsonString(entry.reading == ValueReading::kNotANumber ? "no number" : "beyond its field") +
            ", \"kept\": " +
            JsonString(entry.kept_at_limit           ? "at its limit"
                       : entry.rest_of_line_left_out ? "left out with the rest of the line"
                                                     : "left out") +
            "}";
    first = false;
  }
  json += "]}, \"ctrl_z\": ";
  // Null tells that no Ctrl-Z cut the text short; one that was its last byte is never noted and
  // gives null too.
  json += ctrl_z_line_ == 0 ? std::string("null")
                            : "{\"line\": " + std::to_string(ctrl_z_line_) +
                                  ", \"bytes_not_read\": " + std::to_string(bytes_after_ctrl_z_) + "}";
  // The key says whether the line is there, the reverse of the flag.
  json += std::string(", \"enddata\": ") + (end_data_missing_ ? "false" : "true");
  return json + "}";
}

}  // namespace ustconv
