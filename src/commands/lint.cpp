/*
 * Checks show text against the USITT ASCII 3.0 rules and collects findings, each with a line, a
 * kind and a suggested fix. LintShowTextFile loads the text, LintShowText cuts it into lines, and
 * a Linter takes them in rising order until ENDDATA or the end. What needs the whole text, such as
 * missing lines or channels beyond SET CHANNELS, waits for Finish, which also sorts the report.
 * Makers' own keywords become notes, not findings.
 */
#include "commands/lint.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "binary/file_system.h"
#include "core/ascii_case.h"
#include "showtext/import_account.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

// The message in CheckCharacters spells out this number, so change both together.
constexpr std::size_t kMaxLineLength = 80;
// Only this many characters of a keyword count.
constexpr std::size_t kSignificantKeywordLength = 10;

// The role decides in TakeRole whether a line opens a block, needs one, or ends the checks on that
// line.
enum class KeywordRole { kBasic, kPrimary, kSecondary, kMaker, kMakerSecondary, kUnknown };

struct StandardKeyword {
  std::string_view name;
  KeywordRole role;
};

// Names must be in upper case: SameKeyword raises only the letters of the word from the text.
constexpr std::array<StandardKeyword, 17> kStandardKeywords = {{
    {"IDENT", KeywordRole::kBasic},        {"MANUFACTURER", KeywordRole::kBasic},
    {"CONSOLE", KeywordRole::kBasic},      {"CLEAR", KeywordRole::kBasic},
    {"SET", KeywordRole::kBasic},          {"PATCH", KeywordRole::kBasic},
    {"ENDDATA", KeywordRole::kBasic},      {"CUE", KeywordRole::kPrimary},
    {"GROUP", KeywordRole::kPrimary},      {"SUB", KeywordRole::kPrimary},
    {"CHAN", KeywordRole::kSecondary},     {"UP", KeywordRole::kSecondary},
    {"DOWN", KeywordRole::kSecondary},     {"FOLLOWON", KeywordRole::kSecondary},
    {"LINK", KeywordRole::kSecondary},     {"PART", KeywordRole::kSecondary},
    {"TEXT", KeywordRole::kSecondary},
}};

// The colon and the point are not separators, so "3:0" and "1:30.5" stay whole, while "5<12@100"
// falls into three words.
bool IsSeparator(char c) {
  switch (c) {
    case ' ': case '\t': case ',': case '/': case '<': case '>': case '=': case '@':
      return true;
    default:
      return false;
  }
}


// Compared in any case, on the significant characters only.
bool SameKeyword(std::string_view word, std::string_view keyword) {
  // A longer word is cut to ten characters, so "Manufacturing" counts as MANUFACTURER. Shorter
  // words must agree in length: "CUES" is not CUE, and an abbreviation matches nothing.
  const std::size_t length = std::min(word.size(), kSignificantKeywordLength);
  if (length != std::min(keyword.size(), kSignificantKeywordLength)) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (UpperCaseOf(word[i]) != keyword[i]) return false;
  }
  return true;
}

// `name` may view the checked text itself, so a Keyword must not outlive the line it came from.
struct Keyword {
  std::string_view name;  // the standard's spelling; the word itself for makers' and unknown ones
  KeywordRole role = KeywordRole::kUnknown;
};

Keyword KeywordOf(std::string_view word) {
  // "$$" has to be tested before "$", which it also starts with.
  if (word.starts_with("$$")) return {word, KeywordRole::kMakerSecondary};
  if (word.starts_with('$')) return {word, KeywordRole::kMaker};
  for (const StandardKeyword& keyword : kStandardKeywords) {
    // Returns the table's spelling, so later code can compare with "ENDDATA" directly, whatever
    // the case in the text.
    if (SameKeyword(word, keyword.name)) return {keyword.name, keyword.role};
  }
  return {word, KeywordRole::kUnknown};
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (UpperCaseOf(c) >= 'A' && UpperCaseOf(c) <= 'F'); }

// 0 to 100, FL, or H00 to HFF.
bool IsLevel(std::string_view level) {
  // The length is tested before the conversion, so a long run of digits cannot make std::stoul
  // throw. "100" passes; "101" and "0100" do not.
  if (AllDigits(level)) return level.size() <= 3 && std::stoul(std::string(level)) <= 100;
  if (level.size() == 2 && UpperCaseOf(level[0]) == 'F' && UpperCaseOf(level[1]) == 'L') return true;
  return level.size() >= 2 && level.size() <= 3 && UpperCaseOf(level[0]) == 'H' &&
         std::all_of(level.begin() + 1, level.end(), IsHexDigit);
}

// [hh:][mm:]ss[.t]: the fields after the first below 60, one digit of tenths.
bool IsTime(std::string_view time) {
  if (std::size_t point = time.find('.'); point != std::string_view::npos) {
    // Exactly one digit may follow the point: in "1:30.5" the point is at 4 and the size is 6.
    if (point + 2 != time.size() || !AllDigits(time.substr(point + 1))) return false;
    time = time.substr(0, point);
  }
  for (int field = 0;; ++field) {
    const std::size_t colon = time.find(':');
    const std::string_view digits = time.substr(0, colon);
    // Up to three fields. The first may have three digits and any value, so "90" passes as a time;
    // later ones have at most two digits and stay below 60, so "1:75" fails. An empty field, as in
    // "1:", fails in AllDigits.
    if (field == 3 || !AllDigits(digits) || digits.size() > (field == 0 ? 3 : 2)) return false;
    if (field > 0 && std::stoul(std::string(digits)) >= 60) return false;
    if (colon == std::string_view::npos) return true;
    time = time.substr(colon + 1);
  }
}

// A channel number, or nullopt when the word is none.
std::optional<unsigned long> ChannelNumber(std::string_view word) {
  // Nine digits at most, so the value fits even a 32-bit unsigned long and std::stoul cannot
  // throw.
  if (!AllDigits(word) || word.size() > 9) return std::nullopt;
  return std::stoul(std::string(word));
}

// A word as a finding names it: its first characters, whatever its length.
std::string Quoted(std::string_view word) {
  word = word.substr(0, ImportAccount::kQuotedTokenLength);
  std::string quoted;
  quoted.reserve(word.size() + 2);
  quoted.push_back('\'');
  quoted.append(word);
  quoted.push_back('\'');
  return quoted;
}

// Which kind of block the current line stands in. A maker's block is kept apart from none, so that
// standard secondary keywords inside it are not reported as outside a block.
enum class Block { kNone, kStandard, kMaker };

// Holds what must be remembered from line to line. Call Line with rising numbers, then Finish
// once, which hands the report away. `ended` tells the caller to stop feeding lines.
class Linter {
 public:
  void Line(std::size_t number, std::string_view line);
  bool ended() const { return ended_; }
  LintReport Finish(std::size_t lines);

 private:
  void Find(std::size_t line, std::string_view kind, std::string what, std::string fix) {
    report_.findings.push_back({line, std::string(kind), std::move(what), std::move(fix)});
  }
  void CheckCharacters(std::size_t number, std::string_view line);
  void SplitWords(std::string_view code);
  void CheckIdent(std::size_t number, bool first_record);
  // Follows the blocks by the keyword's role; false when the line says no more to check.
  bool TakeRole(std::size_t number, const Keyword& keyword);
  void NoteMakerKeyword(std::size_t number, const Keyword& keyword);
  void CheckValues(std::size_t number, std::string_view keyword, std::string_view code);
  void CheckLevelEntries(std::size_t number, std::size_t first, std::size_t size);
  void CheckChannel(std::size_t line, std::string_view word);
  void CheckLevel(std::size_t line, std::string_view word);
  void CheckTime(std::size_t line, std::string_view keyword, std::string_view word);

  // One maker keyword's uses, counted together; the first use gives the note its line and its
  // kind.
  struct MakerKeyword {
    std::size_t first_line = 0;
    std::size_t count = 0;
    bool block = false;
  };

  LintReport report_;
  // Views into the line being checked, refilled by SplitWords; they mean nothing once Line has
  // returned.
  std::vector<std::string_view> words_;
  bool seen_record_ = false;
  bool seen_ident_ = false;
  bool ended_ = false;
  Block block_ = Block::kNone;
  // Empty until a SET CHANNELS with a usable number; Finish then skips the comparison.
  std::optional<unsigned long> set_channels_;
  std::size_t zero_channels_ = 0;  // entries of channel 0 on the line
  std::string manufacturer_;
  // The highest channel of each line that names channels.
  std::vector<std::pair<std::size_t, unsigned long>> highest_channels_;
  // Keyed by the keyword in upper case and cut to the quoted length, so "$foo" and "$FOO" count as
  // one.
  std::map<std::string, MakerKeyword> maker_keywords_;
};

void Linter::CheckChannel(std::size_t line, std::string_view word) {
  std::optional<unsigned long> channel = ChannelNumber(word);
  if (!channel) {
    Find(line, "channel", "channel " + Quoted(word) + " is not a number", "channels are whole numbers from 1");
  } else if (*channel == 0) {
    // Only counted here; CheckValues turns the count into one finding for the line, however many
    // entries it has.
    ++zero_channels_;
  } else if (highest_channels_.empty() || highest_channels_.back().first != line) {
    highest_channels_.emplace_back(line, *channel);
  } else {
    highest_channels_.back().second = std::max(highest_channels_.back().second, *channel);
  }
}

void Linter::CheckLevel(std::size_t line, std::string_view word) {
  if (!IsLevel(word)) Find(line, "level", "level " + Quoted(word) + " is no level", "write 0 to 100, FL or H00 to HFF");
}

void Linter::CheckTime(std::size_t line, std::string_view keyword, std::string_view word) {
  if (!IsTime(word)) {
    Find(line, "time", std::string(keyword) + " time " + Quoted(word) + " is no time",
         "write [hh:][mm:]ss[.t], one digit of tenths");
  }
}

void Linter::Line(std::size_t number, std::string_view line) {
  // Looks at the whole line, comment included; the checks after it see only what stands before the
  // '!'.
  CheckCharacters(number, line);
  const std::size_t comment = line.find('!');
  const std::string_view code = line.substr(0, comment);
  SplitWords(code);
  if (words_.empty()) return;  // a blank line or a comment

  const Keyword keyword = KeywordOf(words_[0]);
  // Blank lines and comments returned above, so IDENT may follow them and still be the first
  // record.
  const bool first_record = !seen_record_;
  seen_record_ = true;
  // Handled before TakeRole, so an IDENT in the middle of the text leaves the current block open.
  if (keyword.name == "IDENT") {
    CheckIdent(number, first_record);
    return;
  }
  if (!TakeRole(number, keyword)) return;
  CheckValues(number, keyword.name, code);
  // Elsewhere a '!' simply begins a comment. In a label it may have been meant as text, so the
  // user is told that the label ends there.
  if (keyword.name == "TEXT" && comment != std::string_view::npos) {
    Find(number, "bang-in-label", "'!' in the label: a standard reader cuts the label there",
         "leave the '!' out of the label");
  }
}

void Linter::CheckCharacters(std::size_t number, std::string_view line) {
  if (line.size() > kMaxLineLength) {
    Find(number, "long-line", "line of " + std::to_string(line.size()) + " characters (at most 80)",
         "split it, repeating the keyword on the next line");
  }
  // The cast is needed because char may be signed, and such bytes would then be negative. Only the
  // first one on a line is reported, with its column counted in bytes from 1.
  if (auto high = std::find_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
      high != line.end()) {
    Find(number, "byte-above-127",
         "byte " + std::to_string(static_cast<unsigned char>(*high)) + " (above 127) at column " +
             std::to_string(high - line.begin() + 1),
         "USITT ASCII is 7-bit: write the letter without its accent");
  }
}

void Linter::SplitWords(std::string_view code) {
  words_.clear();
  // Runs of separators count as one, so no word is empty, and a line of separators alone gives no
  // words.
  for (std::size_t i = 0; i < code.size();) {
    while (i < code.size() && IsSeparator(code[i])) ++i;
    const std::size_t start = i;
    while (i < code.size() && !IsSeparator(code[i])) ++i;
    if (i > start) words_.push_back(code.substr(start, i - start));
  }
}

void Linter::CheckIdent(std::size_t number, bool first_record) {
  if (!first_record) Find(number, "ident-not-first", "IDENT is not the first line", "move IDENT 3:0 to the top");
  // A repeated IDENT gets only the finding about its place. The first one has its version checked
  // even when it comes late.
  if (seen_ident_ && !first_record) return;
  seen_ident_ = true;
  if (words_.size() < 2 || words_[1] != "3:0") {
    Find(number, "ident", "IDENT " + std::string(words_.size() < 2 ? "" : words_[1]) + " is not IDENT 3:0",
         "write IDENT 3:0");
  }
}

bool Linter::TakeRole(std::size_t number, const Keyword& keyword) {
  switch (keyword.role) {
    case KeywordRole::kBasic:
      // A basic keyword closes the block, so a CHAN after a SET is outside until the next CUE,
      // GROUP, SUB or maker's block.
      block_ = Block::kNone;
      return true;
    case KeywordRole::kPrimary:
      block_ = Block::kStandard;
      return true;
    case KeywordRole::kSecondary:
      if (block_ == Block::kNone) {
        Find(number, "outside-block", std::string(keyword.name) + " outside any CUE, GROUP or SUB",
             "put it after the CUE, GROUP or SUB it belongs to");
      }
      // True even after the finding above, so the values of a misplaced line are still checked.
      return true;
    case KeywordRole::kMaker:
    case KeywordRole::kMakerSecondary:
      NoteMakerKeyword(number, keyword);
      // A maker's line has a form of its own, so its values are not judged.
      return false;
    case KeywordRole::kUnknown:
      // These two get their own advice, since UP and DOWN can carry a delay as their second value.
      if (SameKeyword(keyword.name, "WAIT") || SameKeyword(keyword.name, "DELAY")) {
        Find(number, "unknown-keyword", Quoted(keyword.name) + " is no keyword of USITT ASCII 3.0 (desks read it apart)",
             "give the delay as the second value of UP or DOWN, or in a maker's $$ line");
      } else {
        Find(number, "unknown-keyword", Quoted(keyword.name) + " is no keyword of USITT ASCII 3.0",
             "write it as a maker's $ or $$ keyword, or leave it out");
      }
      return false;
  }
  return false;
}

void Linter::NoteMakerKeyword(std::size_t number, const Keyword& keyword) {
  const bool block = keyword.role == KeywordRole::kMaker;
  // Only a "$" keyword opens a block; a "$$" line belongs to whatever block it stands in and
  // leaves that unchanged.
  if (block) block_ = Block::kMaker;
  const std::string name = UpperCased(keyword.name.substr(0, ImportAccount::kQuotedTokenLength));
  MakerKeyword& maker = maker_keywords_[name];
  // Counts each use, but only the first sets the line and the kind.
  if (maker.count++ == 0) {
    maker.first_line = number;
    maker.block = block;
  }
}

void Linter::CheckValues(std::size_t number, std::string_view keyword, std::string_view code) {
  if (keyword == "ENDDATA") {
    // LintShowText stops after this line, so nothing behind ENDDATA is checked or counted.
    ended_ = true;
  } else if (keyword == "MANUFACTURER") {
    // The rest of the line, several words allowed.
    const std::size_t start = static_cast<std::size_t>(words_[0].data() + words_[0].size() - code.data());
    // The first word views into `code`, which is why the pointer difference gives the offset where
    // the keyword ends. Words are not used here because splitting would lose the separators inside
    // a name such as "A/B".
    const std::string_view rest = code.substr(start);
    const std::size_t first = rest.find_first_not_of(" \t");
    const std::size_t last = rest.find_last_not_of(" \t");
    manufacturer_ = first == std::string_view::npos ? std::string() : std::string(rest.substr(first, last - first + 1));
  } else if (keyword == "SET") {
    // The last SET CHANNELS counts, for the whole text; one whose value is not a number clears an
    // earlier limit.
    if (words_.size() > 2 && SameKeyword(words_[1], "CHANNELS")) set_channels_ = ChannelNumber(words_[2]);
  } else if (keyword == "PATCH") {
    // PATCH page channel<dimmer@level ...
    CheckLevelEntries(number, 2, 3);
  } else if (keyword == "CHAN") {
    // "CHAN 1@50 2@FL" splits into CHAN, 1, 50, 2, FL: pairs starting at word 1.
    CheckLevelEntries(number, 1, 2);
  }
  if (zero_channels_ > 0) {
    Find(number, "channel-zero",
         zero_channels_ == 1 ? "channel 0" : "channel 0 in " + std::to_string(zero_channels_) + " entries",
         "channels count from 1: leave the entry out or give its channel");
    // Must return to 0 here, or the next line with values would report this line's zeros again.
    zero_channels_ = 0;
  }
  if (keyword == "UP" || keyword == "DOWN") {
    // At most two values are checked, the time and its delay; further words are passed over.
    for (std::size_t i = 1; i < words_.size() && i < 3; ++i) CheckTime(number, keyword, words_[i]);
  } else if (keyword == "FOLLOWON") {
    if (words_.size() > 1) CheckTime(number, keyword, words_[1]);
  }
}

// Entries of `size` words from word `first` on: a channel, then for PATCH
// a dimmer, then a level.
void Linter::CheckLevelEntries(std::size_t number, std::size_t first, std::size_t size) {
  for (std::size_t i = first; i < words_.size(); i += size) {
    CheckChannel(number, words_[i]);
    // The level is the last word of an entry. For "PATCH 1 5<12@100" the channel is word 2 and the
    // level word 4; the dimmer between them is not checked. An entry cut off at the end of the
    // line has its channel checked but no level.
    if (i + size - 1 < words_.size()) CheckLevel(number, words_[i + size - 1]);
  }
}

LintReport Linter::Finish(std::size_t lines) {
  report_.lines = lines;
  if (!seen_ident_) Find(1, "ident-missing", "IDENT 3:0 missing", "write IDENT 3:0 as the first line");
  if (!ended_) {
    Find(lines == 0 ? 1 : lines, "enddata-missing", "ENDDATA missing (the text may be cut)",
         "end the text with ENDDATA");
  }
  // Done only now because SET CHANNELS may come after the lines it limits. A channel equal to the
  // limit is within it.
  if (set_channels_) {
    for (const auto& [line, channel] : highest_channels_) {
      if (channel > *set_channels_) {
        Find(line, "channel-beyond", "channel " + std::to_string(channel) + " beyond SET CHANNELS " + std::to_string(*set_channels_),
             "raise SET CHANNELS or leave the channel out");
      }
    }
  }
  // The findings added above belong to earlier lines, so they are sorted into place; stable, so
  // that those of one line keep the order in which they were found.
  std::stable_sort(report_.findings.begin(), report_.findings.end(),
                   [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });

  const std::string maker = manufacturer_.empty() ? "a maker (no MANUFACTURER given)" : "the maker " + manufacturer_;
  // The map yields names in alphabetical order, so the notes are sorted by line afterwards, and
  // those on equal lines would stay alphabetical.
  for (const auto& [name, keyword] : maker_keywords_) {
    const std::string count = std::to_string(keyword.count);
    const bool one = keyword.count == 1;
    report_.notes.push_back(
        {keyword.first_line, keyword.block ? "maker-block" : "maker-line",
         count + " " + name + (keyword.block ? (one ? " block" : " blocks") : (one ? " line" : " lines")) + " of " +
             maker + ", first here: other desks skip " + (one ? "it" : "them"),
         ""});
  }
  std::stable_sort(report_.notes.begin(), report_.notes.end(),
                   [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
  // A member is not moved on return by itself; without std::move the whole report would be copied.
  // The Linter is spent after this.
  return std::move(report_);
}

}  // namespace

LintReport LintShowText(std::string_view text) {
  Linter linter;
  std::size_t number = 0;
  while (!text.empty() && !linter.ended()) {
    const std::size_t end = text.find_first_of("\n\r");
    linter.Line(++number, text.substr(0, end));
    // A last line without a line end is checked too, and a line end at the very end adds no empty
    // line to the count.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return linter.Finish(number);
}

LintFileResult LintShowTextFile(FileSystem& files, const std::string& path) {
  LintFileResult result;
  InputFailure failure = InputFailure::kCannotOpen;
  std::unique_ptr<InputFile> input = files.OpenInput(path, kMaxShowTextSize, failure);
  if (!input) {
    result.failure = failure == InputFailure::kCannotOpen ? "can't open " + path : DescribeShowTextFailure(failure, path);
    return result;
  }
  ShowTextReader reader(*input);
  std::string text;
  // The hint only saves reallocations and is capped, so a wrong one cannot reserve more than the
  // largest text allowed.
  text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(input->size_hint(), kMaxShowTextSize)));
  char buffer[65536];
  for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  // The loop above ends on 0 whatever the cause, so both flags are asked before linting; a text
  // cut short would otherwise be reported as lacking ENDDATA.
  if (reader.failed()) {
    result.failure = "can't read " + path;
    return result;
  }
  if (reader.too_large()) {
    result.failure = DescribeShowTextFailure(InputFailure::kTooLarge, path);
    return result;
  }
  // Set only here: on the paths above `read` is left alone and `failure` holds the message.
  // Findings in the text do not make the reading a failure.
  result.read = true;
  result.report = LintShowText(text);
  return result;
}

}  // namespace ustconv
