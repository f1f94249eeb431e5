// What one import took from a show text and what it left behind: lines by
// keyword, skipped blocks, cues and library entries found, entries beyond
// the show's limits and cues whose numbers the show cannot store. The
// parsers fill it silently while they read; the front ends read it after.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <vector>

#include "showtext/keywords.h"
#include "showtext/scanner.h"

namespace ustconv {

// How a keyword that a dialect does not store stands in the block structure
// of show text: a primary keyword opens a block and the secondary lines after
// it belong to that block; makers' primary keywords begin with one "$", their
// secondary ones with "$$".
enum class ForeignKeyword {
  kOpensBlock,   // GROUP, SUB or an unknown $-keyword: a block with content the dialect does not store
  kClosesBlock,  // IDENT, CLEAR: primary lines with nothing to store
  kInBlock,      // anything else: a secondary line of the open block
};
ForeignKeyword ClassifyForeignKeyword(std::string_view upper_case_keyword);

// True when a cue or library entry number fits the show files: up to three
// integer digits after leading zeros, and at most one decimal digit.
bool IsStorableCueNumber(std::string_view token);

class ShowTextReader;

class ImportAccount {
 public:
  // Moved, never copied: it keeps pointers into its own keyword table.
  ImportAccount() = default;
  ImportAccount(const ImportAccount&) = delete;
  ImportAccount& operator=(const ImportAccount&) = delete;
  // A move hands the table's entries over as they are, and the pointers with them.
  ImportAccount(ImportAccount&&) = default;
  ImportAccount& operator=(ImportAccount&&) = default;

  struct KeywordLines {
    std::size_t read = 0;
    std::size_t skipped = 0;
    std::size_t first_skipped_line = 0;  // 0 when none was skipped
    // Skipped lines with a value that is not zero: what the show loses.
    std::size_t skipped_with_values = 0;
  };
  struct Occurrences {
    std::size_t count = 0;
    std::size_t first_line = 0;
  };
  struct SkippedBlocks {
    std::size_t count = 0;
    std::size_t first_line = 0;
    std::size_t lines = 0;  // the opening lines and the lines inside them
  };

  // One line, numbered from 1, as written; counted by its first word. A
  // skipped line inside a skipped block is counted with the block as well.
  // A skipped line whose values are all zero (LINK 0.0, a bare DOWN) loses
  // nothing.
  void Line(std::size_t line_number, std::string_view line, bool read);
  // The same with the line's first word already found (FirstWordOf the
  // line) and the keyword its token 0 names (ShowTextKeywordOf, kNone for
  // any other word): a keyword's tally is then found without a look into the
  // table.
  void Line(std::size_t line_number, ShowTextKeyword keyword, std::string_view first_word, std::string_view line,
            bool read);
  // `count` lines that hold nothing, not even blanks, as Line counts them.
  void EmptyLines(std::size_t count) {
    lines_ += count;
    empty_lines_ += count;
  }
  // A line whose keyword opens a block the dialect does not read; the lines
  // up to the next block it reads are skipped with it.
  void BlockSkipped(std::size_t line_number, std::string_view first_word);
  // Leaves the skipped block: a line of a block the dialect reads.
  void BlockEnded() { in_skipped_block_.clear(); }
  bool in_skipped_block() const { return !in_skipped_block_.empty(); }

  void CueFound(unsigned cue_list);
  void LibraryEntryFound() { ++library_entries_; }
  // An entry of a line (a channel, a dimmer, a count) that the show cannot hold.
  void BeyondLimits(std::size_t line_number, std::string_view what);
  // A cue whose number the show files cannot store.
  void CueNumberNotStorable(std::size_t line_number, std::string_view number);

  // A token in a value's place that is no number of its field, or a number
  // beyond what the field holds: the entry (or the line, where the line is
  // one value) is left out. `field` names the place ("CHAN level"), `token`
  // is the token as written.
  void ValueLeftOut(std::size_t line_number, std::string_view field, std::string_view token, ValueReading reading);
  // The rest of the line after the last value left out is left out with it.
  void RestOfLineLeftOut();
  // A number beyond what its field holds, stored as the field's limit.
  void ValueKeptAtLimit(std::size_t line_number, std::string_view field, std::string_view token);
  // The input ended at a Ctrl-Z on `line_number` with `bytes_not_read`
  // bytes after it (the text-mode rule), before ENDDATA.
  void EndedAtCtrlZ(std::size_t line_number, std::uint64_t bytes_not_read);
  // The text ended without ENDDATA: it may have been cut short.
  void EndDataMissing() { end_data_missing_ = true; }
  // Once the text is read up to its end (not stopped by ENDDATA): a Ctrl-Z
  // that ended it before its last byte, with its line (`lines_read` lines
  // were handed to the parser).
  void NoteCtrlZ(ShowTextReader& reader, std::size_t lines_read);

  // True when the import leaves anything of the text behind.
  bool LeftSomethingBehind() const;

  // One short message for after a conversion, ending with a line break.
  std::string Summary() const;
  // The whole account, one item per line.
  std::string Report() const;
  // The whole account as one JSON object.
  std::string Json() const;

  std::size_t lines() const { return lines_; }
  const std::map<std::string, KeywordLines, std::less<>>& keywords() const { return keywords_; }
  const std::map<std::string, SkippedBlocks, std::less<>>& skipped_blocks() const { return skipped_blocks_; }
  const std::map<unsigned, std::size_t>& cues_by_list() const { return cues_by_list_; }
  std::size_t cues() const;
  std::size_t library_entries() const { return library_entries_; }
  const std::map<std::string, Occurrences, std::less<>>& beyond_limits() const { return beyond_limits_; }
  const Occurrences& unstorable_cues() const { return unstorable_cues_; }
  std::string_view first_unstorable_cue() const { return first_unstorable_cue_; }

  // One value not read as the text gives it.
  struct ValueEntry {
    std::size_t line = 0;
    std::string field;
    std::string token;  // at most kQuotedTokenLength characters
    ValueReading reading = ValueReading::kNotANumber;
    bool kept_at_limit = false;
    bool rest_of_line_left_out = false;
  };
  // The first kListedValues entries are kept one by one; the counts take all.
  static constexpr std::size_t kListedValues = 1000;
  static constexpr std::size_t kQuotedTokenLength = 40;
  const std::vector<ValueEntry>& values() const { return values_; }
  std::size_t values_not_numbers() const { return values_not_numbers_; }
  std::size_t values_beyond_left_out() const { return values_beyond_left_out_; }
  std::size_t values_kept_at_limit() const { return values_kept_at_limit_; }
  std::size_t ctrl_z_line() const { return ctrl_z_line_; }  // 0 when the text did not end at one
  std::uint64_t bytes_after_ctrl_z() const { return bytes_after_ctrl_z_; }
  bool end_data_missing() const { return end_data_missing_; }

 private:
  // Lists one value, the first kListedValues of them.
  void AddValue(std::size_t line_number, std::string_view field, std::string_view token, ValueReading reading,
                bool kept_at_limit);

  std::size_t lines_ = 0;
  std::size_t empty_lines_ = 0;
  std::size_t comment_lines_ = 0;
  std::map<std::string, KeywordLines, std::less<>> keywords_;
  // The entries of the keywords both dialects know, once met, and of the
  // last other word (map entries stay where they are).
  using KeywordEntry = std::pair<const std::string, KeywordLines>;
  std::array<KeywordEntry*, kShowTextKeywords> known_keywords_{};
  KeywordEntry* last_other_word_ = nullptr;
  std::map<std::string, SkippedBlocks, std::less<>> skipped_blocks_;
  std::string in_skipped_block_;
  std::map<unsigned, std::size_t> cues_by_list_;
  std::size_t library_entries_ = 0;
  std::map<std::string, Occurrences, std::less<>> beyond_limits_;
  Occurrences unstorable_cues_;
  std::string first_unstorable_cue_;
  std::vector<ValueEntry> values_;
  bool last_value_listed_ = false;
  std::size_t values_not_numbers_ = 0;
  std::size_t values_beyond_left_out_ = 0;
  std::size_t values_kept_at_limit_ = 0;
  std::size_t ctrl_z_line_ = 0;
  std::uint64_t bytes_after_ctrl_z_ = 0;
  bool end_data_missing_ = false;
};

}  // namespace ustconv
