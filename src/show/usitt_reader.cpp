/*
 * Reads a USITT text show line by line into the show model. Each line is split into tokens, and
 * its first word decides whether it belongs to the show, opens or closes a block of another kind,
 * or adds to the open cue. A cue collects its items in the order of the text; when the next block
 * starts, or the text ends, CloseCue sorts them and settles repeats. The parser keeps pointers to
 * the open cue and part inside the model it builds, so they are set anew whenever a cue or part is
 * added and cleared on closing. It also counts the lines it has used.
 */
#include "show/usitt_reader.h"

#include <algorithm>
#include <array>

#include "core/ascii_case.h"
#include "show/dialect_text.h"
#include "show/show_values.h"
#include "showtext/import_account.h"
#include "showtext/scanner.h"

namespace ustconv::show {

namespace {

// Both the word in the text and the name it is compared with are cut to this length, so
// MANUFACTURER is matched as MANUFACTUR.
constexpr std::size_t kSignificantKeyword = 10;


// Read splits at line feeds only, so a line that ended in CR LF still carries its carriage return,
// which must not stick to the last token.
bool IsSeparator(char c) { return IsTokenSeparator(c) || c == '\r'; }

// The first word of a line upper-cased and cut to the characters that count.
struct Keyword {
  std::array<char, kSignificantKeyword> letters{};
  std::size_t size = 0;
  // The view points into this object, so it must not outlive the Keyword.
  std::string_view text() const { return {letters.data(), size}; }
};

Keyword KeywordOf(std::string_view word) {
  Keyword keyword;
  keyword.size = std::min(word.size(), kSignificantKeyword);
  for (std::size_t i = 0; i < keyword.size; ++i) keyword.letters[i] = UpperCaseOf(word[i]);
  return keyword;
}

// `keyword` (cut) names `name` (whole, upper case).
bool Names(const Keyword& keyword, std::string_view name) {
  // A name shorter than the limit has to match in full: CHANNEL does not name CHAN.
  return keyword.text() == name.substr(0, std::min(name.size(), kSignificantKeyword));
}


std::optional<unsigned> ParseUnsigned(std::string_view token) { return dialect::Number(token); }

// A percentage, FL (full) or an H byte.
std::optional<Level> ParseLevel(std::string_view token) {
  if (EqualsUpperCase(token, "FL")) return Level{100, false};
  return dialect::ReadLevel(token);
}

// The rest of a line after its first word, without what a `!` comments out,
// and without the blanks around it.
std::string_view RestOfLine(std::string_view line) {
  // Taken from the raw line and not from the tokens, since a label keeps the separators between
  // its words.
  std::string_view rest = TextAfterFirstWord(line, true);
  if (std::size_t bang = rest.find('!'); bang != std::string_view::npos) rest = rest.substr(0, bang);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return rest;
}

// Sorts items by number, keeping of each number the one set last.
template <typename Item, typename Key>
void KeepLastOfEach(std::vector<Item>& items, Key key) {
  // Stable, so that among equal numbers the text's order survives and the last of a run is the one
  // set last.
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return key(a) < key(b); });
  auto out = items.begin();
  for (auto it = items.begin(); it != items.end(); ++it) {
    auto next = it + 1;
    if (next != items.end() && key(*next) == key(*it)) continue;
    // The test avoids moving an item onto itself, which could leave it empty.
    if (out != it) *out = std::move(*it);
    ++out;
  }
  items.erase(out, items.end());
}

template <typename Number>
void SortUnique(std::vector<Number>& numbers) {
  // The plain sort is enough here: equal entries are the same in full, so it does not matter which
  // one stays.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

class UsittParser {
 public:
  UsittReading Read(std::string_view text) {
    reading_.show.family = "USITT";
    std::size_t start = 0;
    // `<=` lets a last line without a line feed through. A text that ends in one gives an extra
    // empty line, which has no tokens and is passed over.
    while (start <= text.size() && !ended_) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ParseLine(text.substr(start, end - start));
      start = end + 1;
    }
    // The last cue has no block after it that would close it, and ENDDATA does not close it
    // either.
    CloseCue();
    // The result is moved out, so a parser serves for one text.
    return std::move(reading_);
  }

 private:
  void Tokens(std::string_view line) {
    // The tokens are views into the text being read and hold until the next line; whatever the
    // model keeps is copied into strings.
    tokens_.clear();
    std::size_t i = 0;
    // A `!` outside a label ends what the line says.
    if (std::size_t bang = line.find('!'); bang != std::string_view::npos) line = line.substr(0, bang);
    while (i < line.size()) {
      while (i < line.size() && IsSeparator(line[i])) ++i;
      const std::size_t begin = i;
      while (i < line.size() && !IsSeparator(line[i])) ++i;
      if (i > begin) tokens_.push_back(line.substr(begin, i - begin));
    }
  }

  void ParseLine(std::string_view line) {
    Tokens(line);
    if (tokens_.empty()) return;
    const Keyword keyword = KeywordOf(tokens_[0]);
    const std::string_view word = keyword.text();
    if (Names(keyword, "ENDDATA")) {
      ++reading_.show_lines;
      ended_ = true;
      return;
    }
    // Tried before the foreign keywords, and with no regard to an open or skipped block, because
    // each of these lines ends what came before.
    if (ParseShowLine(keyword, line)) return;
    switch (ClassifyForeignKeyword(word)) {
      case ForeignKeyword::kOpensBlock:
        CloseBlock();
        // Lines up to the next block belong to something the model does not hold; they are passed
        // over and not counted.
        in_skipped_block_ = true;
        return;
      case ForeignKeyword::kClosesBlock:
        CloseBlock();
        ++reading_.show_lines;
        return;
      case ForeignKeyword::kInBlock:
        break;
    }
    // Cue lines mean something only inside an open cue; elsewhere they are dropped without being
    // counted.
    if (in_skipped_block_ || !cue_open_) return;
    ParseCueLine(keyword, line);
  }

  // MANUFACTURER, CONSOLE, SET, PATCH and CUE: each closes the block open
  // before it. False for any other line.
  bool ParseShowLine(const Keyword& keyword, std::string_view line) {
    const bool maker = Names(keyword, "MANUFACTURER");
    const bool console = Names(keyword, "CONSOLE");
    const bool set = Names(keyword, "SET");
    const bool patch = Names(keyword, "PATCH");
    const bool cue = Names(keyword, "CUE");
    if (!maker && !console && !set && !patch && !cue) return false;
    // Has to come before OpenCue, which adds to the vectors that `cue_` and `part_` point into:
    // the old cue must be finished while those pointers still hold.
    CloseBlock();
    ++reading_.show_lines;
    if (maker || console) {
      std::string& field = console ? reading_.show.console : reading_.show.manufacturer;
      field = std::string(RestOfLine(line));
      // Decides whether the $$ lines that follow are read, so it affects only cues after this
      // line.
      if (maker) own_maker_ = EqualsUpperCase(field, kOwnMaker);
    } else if (set) {
      ParseSet();
    } else if (patch) {
      ParsePatch();
    } else {
      OpenCue();
    }
    return true;
  }

  void CloseBlock() {
    CloseCue();
    in_skipped_block_ = false;
  }

  void ParseSet() {
    if (tokens_.size() < 3) return;
    std::optional<unsigned> value = ParseUnsigned(tokens_[2]);
    if (!value) return;
    std::string name;
    for (char c : tokens_[1]) name += UpperCaseOf(c);
    Show& show = reading_.show;
    // Every count that can be read is kept here, also one whose name has no field below. When a
    // name comes twice, both stay in the list and the field takes the later value.
    show.counts.push_back(HeaderCount{name, *value});
    if (name == "CHANNELS") show.channels = *value;
    if (name == "DIMMERS") show.dimmers = *value;
    if (name == "$SCROLLERS") show.scrollers = *value;
    if (name == "$FRAMES") show.frames = *value;
    if (name == "$SPOTS") show.spots = *value;
    if (name == "$INPUT") show.inputs = *value;
  }

  // PATCH page channel<dimmer@level ...
  void ParsePatch() {
    // Triples start after the keyword and the page. The tokens PATCH, 1, 5, 12, FL give channel 5
    // on dimmer 12 at 100 percent. A triple that cannot be read is skipped whole, and a short one
    // at the end is ignored.
    for (std::size_t i = 2; i + 2 < tokens_.size(); i += 3) {
      std::optional<unsigned> channel = ParseUnsigned(tokens_[i]);
      std::optional<unsigned> dimmer = ParseUnsigned(tokens_[i + 1]);
      std::optional<Level> level = ParseLevel(tokens_[i + 2]);
      if (!channel || !dimmer || !level) continue;
      reading_.show.patch.push_back(PatchEntry{*channel, *dimmer, *level});
    }
  }

  void OpenCue() {
    // A cue without a number becomes "0", which IsNoCue takes as naming no cue.
    const std::string_view number = tokens_.size() > 1 ? tokens_[1] : std::string_view("0");
    unsigned list_number = 1;
    if (tokens_.size() > 2) {
      // A missing, unreadable or zero page leaves the cue in list 1.
      if (std::optional<unsigned> page = ParseUnsigned(tokens_[2]); page && *page > 0) list_number = *page;
    }
    std::vector<CueList>& lists = reading_.show.cue_lists;
    auto list = std::find_if(lists.begin(), lists.end(), [&](const CueList& l) { return l.number == list_number; });
    if (list == lists.end()) {
      lists.push_back(CueList{list_number, {}});
      // push_back may have moved the lists, so the iterator is taken again.
      list = lists.end() - 1;
    }
    list->cues.emplace_back();
    cue_ = &list->cues.back();
    cue_->number = std::string(number);
    cue_open_ = true;
    part_ = nullptr;
  }

  // Puts the open cue's items in the model's order.
  void CloseCue() {
    // Makes a second call harmless, as every block start and the end of the text call this whether
    // or not a cue is open.
    if (!cue_open_) return;
    KeepLastOfEach(cue_->channels, [](const NumberedLevel& l) { return l.number; });
    KeepLastOfEach(cue_->scrollers, [](const NumberedLevel& l) { return l.number; });
    KeepLastOfEach(cue_->spots, [](const SpotValues& s) { return s.spot; });
    for (SpotValues& spot : cue_->spots) {
      KeepLastOfEach(spot.attributes, [](const NumberedLevel& l) { return l.number; });
    }
    // This moves parts about, so `part_` no longer points at the part it was set for and is
    // cleared below.
    KeepLastOfEach(cue_->parts, [](const Part& p) { return p.number; });
    for (Part& part : cue_->parts) {
      SortUnique(part.channels);
      SortUnique(part.scrollers);
      SortUnique(part.spot_values);
    }
    cue_open_ = false;
    cue_ = nullptr;
    part_ = nullptr;
  }

  void ParseCueLine(const Keyword& keyword, std::string_view line) {
    // Counted in advance; the branches for unknown keywords, here and in ParseMakerLine, take the
    // count back.
    ++reading_.show_lines;
    if (Names(keyword, "CHAN")) {
      // The level itself always goes to the cue; a part keeps only the numbers of the channels it
      // moves.
      AddLevels(cue_->channels, part_ ? &part_->channels : nullptr);
    } else if (Names(keyword, "UP")) {
      // An UP inside a part gives the part's time.
      ParseTiming(part_ ? part_->timing : cue_->up);
    } else if (Names(keyword, "DOWN")) {
      // A part has a single time, so DOWN inside one is read past, as is TEXT, which labels the
      // cue alone.
      if (!part_) ParseTiming(cue_->down);
    } else if (Names(keyword, "TEXT")) {
      if (!part_) cue_->label = std::string(RestOfLine(line));
    } else if (Names(keyword, "LINK")) {
      if (tokens_.size() > 1) cue_->link = std::string(tokens_[1]);
    } else if (Names(keyword, "PART")) {
      std::optional<unsigned> number = tokens_.size() > 1 ? ParseUnsigned(tokens_[1]) : std::nullopt;
      if (!number) return;
      cue_->parts.push_back(Part{});
      // Taken after the push_back, which may move the earlier parts.
      part_ = &cue_->parts.back();
      part_->number = *number;
    } else if (own_maker_) {
      ParseMakerLine(keyword);
    } else {
      --reading_.show_lines;
    }
  }

  void ParseMakerLine(const Keyword& keyword) {
    if (Names(keyword, "$$SCROLLER")) {
      AddLevels(cue_->scrollers, part_ ? &part_->scrollers : nullptr);
    } else if (Names(keyword, "$$SPOT")) {
      ParseSpot();
    } else if (Names(keyword, "$$DELAY")) {
      if (tokens_.size() > 1) {
        if (std::optional<Tenths> delay = ParseTenths(tokens_[1])) cue_->extra_delay = *delay;
      }
    } else if (Names(keyword, "$$LOOP")) {
      if (tokens_.size() > 1) cue_->loop_cue = std::string(tokens_[1]);
      if (tokens_.size() > 2) {
        // The count is read in the same way as a level, so FL gives 100, and a byte gives its
        // plain value.
        std::optional<Level> count = ParseLevel(tokens_[2]);
        if (count) cue_->loop_count = count->value;
      }
    } else if (Names(keyword, "$$PTIME")) {
      if (part_) ParseTiming(part_->timing);
    } else {
      --reading_.show_lines;
    }
  }

  void ParseTiming(Timing& timing) {
    if (tokens_.size() > 1) {
      // Time and delay are taken separately: one that is missing or unreadable leaves the value
      // set before, and does not stop the other.
      if (std::optional<Tenths> time = ParseTenths(tokens_[1])) timing.time = *time;
    }
    if (tokens_.size() > 2) {
      if (std::optional<Tenths> delay = ParseTenths(tokens_[2])) timing.delay = *delay;
    }
  }

  // number@level pairs after the keyword; `members` gets the numbers too.
  void AddLevels(std::vector<NumberedLevel>& levels, std::vector<unsigned>* members) {
    // Steps through pairs after the keyword; a number left without a level at the end is ignored.
    // Repeats are kept for now, and CloseCue lets the last one win.
    for (std::size_t i = 1; i + 1 < tokens_.size(); i += 2) {
      std::optional<unsigned> number = ParseUnsigned(tokens_[i]);
      std::optional<Level> level = ParseLevel(tokens_[i + 1]);
      if (!number || *number == 0 || !level) continue;
      levels.push_back(NumberedLevel{*number, *level});
      if (members) members->push_back(*number);
    }
  }

  // $$SPOT spot attribute@value ...  or  $$SPOT spot POS<n GOB<n COL<n
  void ParseSpot() {
    std::optional<unsigned> spot_number = tokens_.size() > 1 ? ParseUnsigned(tokens_[1]) : std::nullopt;
    if (!spot_number) return;
    std::vector<SpotValues>& spots = cue_->spots;
    // A spot's lines follow each other: look at the last one first.
    SpotValues* spot = nullptr;
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) {
      if (it->spot == *spot_number) {
        spot = &*it;
        break;
      }
    }
    if (!spot) {
      spots.push_back(SpotValues{*spot_number, {}, {}});
      // Found or added, there is one entry per spot in the cue, so palettes and attributes from
      // several lines come together. The pointer is good until another spot is added.
      spot = &spots.back();
    }
    for (std::size_t i = 2; i + 1 < tokens_.size(); i += 2) {
      const Keyword name = KeywordOf(tokens_[i]);
      std::optional<unsigned> value = ParseUnsigned(tokens_[i + 1]);
      if (name.text() == "POS" || name.text() == "GOB" || name.text() == "COL") {
        if (!value) continue;
        unsigned& reference = name.text() == "POS"   ? spot->palettes.position
                              : name.text() == "GOB" ? spot->palettes.gobo
                                                     : spot->palettes.colour;
        reference = *value;
        continue;
      }
      std::optional<unsigned> attribute = ParseUnsigned(tokens_[i]);
      std::optional<Level> level = ParseLevel(tokens_[i + 1]);
      if (!attribute || !level) continue;
      spot->attributes.push_back(NumberedLevel{*attribute, *level});
      // The part notes which attributes it moves, and the value stays with the cue's spot, as with
      // channels.
      if (part_) part_->spot_values.push_back(SpotAttribute{*spot_number, *attribute});
    }
  }

  UsittReading reading_;
  std::vector<std::string_view> tokens_;
  bool ended_ = false;
  bool own_maker_ = false;
  bool in_skipped_block_ = false;
  bool cue_open_ = false;
  // Points into `reading_`, as `part_` does; null while no cue is open.
  Cue* cue_ = nullptr;
  Part* part_ = nullptr;
};

}  // namespace

// A new parser for each text, since flags such as `ended_` are not reset.
UsittReading ReadUsittText(std::string_view text) { return UsittParser().Read(text); }

}  // namespace ustconv::show
