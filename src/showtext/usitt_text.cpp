/*
 * Rewrites a show text as plain USITT for one cue list, in two passes. The first pass reads the
 * text line by line; the first word, in upper case, decides what a line is, and its values go into
 * one Header and a vector of Cues, each holding one Section per part. The list to write is chosen
 * only after that, because the cues of every list must be known first. The second pass appends the
 * header, the patch and the cues of the chosen list to the result. Numbers stay strings
 * throughout, so decimals such as 1.5 pass through without rounding.
 */
#include "showtext/usitt_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "showtext/scanner.h"

namespace ustconv {

namespace {

// Entries per line of the lists written: short lines, as other consoles'
// readers may not take long ones.
constexpr std::size_t kEntriesPerLine = 8;

// Changes only ASCII letters, so the result doesn't depend on the locale.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The words are views into the line's own characters and last only as long as that buffer. Runs of
// separators give no empty words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsTokenSeparator(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsTokenSeparator(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// An index past the end gives an empty view, so a short line reads as missing values, which the
// writing pass then leaves out.
std::string_view Word(const std::vector<std::string_view>& words, std::size_t i) {
  return i < words.size() ? words[i] : std::string_view();
}

// 0007 as 7, 000 as 0.
std::string WithoutLeadingZeros(std::string_view number) {
  std::size_t first = number.find_first_not_of('0');
  if (first == std::string_view::npos || first == number.size()) return number.empty() ? "" : "0";
  if (number[first] == '.') --first;
  return std::string(number.substr(first));
}

// A time or cue number that is zero: 0, 0.0, 0:00.0.
bool IsZero(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c == '0' || c == '.' || c == ':'; });
}

// [[h:]m:]s[.t] written as s.t below a minute, else m:ss.t or h:mm:ss.t:
// the form other consoles read, and whole seconds past 99 stay readable.
std::string NormalTime(std::string_view time) {
  // The colon-separated parts are folded from the left in base 60: 1:30.5 gives 1 * 60 + 30 = 90
  // whole seconds, the same as 90.5 does. Both come out as 1:30.5.
  unsigned long total = 0;
  std::string_view whole = time.substr(0, time.find('.'));
  while (!whole.empty()) {
    std::size_t colon = whole.find(':');
    total = total * 60 + std::strtoul(std::string(whole.substr(0, colon)).c_str(), nullptr, 10);
    whole = colon == std::string_view::npos ? std::string_view() : whole.substr(colon + 1);
  }
  unsigned long tenths = 0;
  if (std::size_t point = time.find('.'); point != std::string_view::npos && point + 1 < time.size()) {
    // Only the first digit after the point counts; more are dropped, not rounded, so 2.59 becomes
    // 2.5.
    tenths = static_cast<unsigned long>(time[point + 1] - '0') % 10;
  }
  char text[32];
  if (total < 60) {
    std::snprintf(text, sizeof text, "%lu.%lu", total, tenths);
  } else if (total < 3600) {
    std::snprintf(text, sizeof text, "%lu:%02lu.%lu", total / 60, total % 60, tenths);
  } else {
    // For example 3725.5 becomes 1:02:05.5, as 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5.
    std::snprintf(text, sizeof text, "%lu:%02lu:%02lu.%lu", total / 3600, total / 60 % 60, total % 60, tenths);
  }
  return text;
}

std::string Trimmed(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t");
  std::size_t last = line.find_last_not_of(" \t");
  return first == std::string_view::npos ? std::string() : std::string(line.substr(first, last - first + 1));
}

// Entries keep the order read, and a number given twice is written twice.
struct LevelList {
  std::vector<std::pair<std::string, std::string>> entries;  // number, level
};

// The levels and moving-light lines of part 0 or of one part.
struct Section {
  // Part 0 stands for the cue itself and is written without a PART line.
  unsigned part = 0;
  // Time and delay come from $$PTIME and are written only for numbered parts; the cue's own times
  // are in Cue.
  std::string time;
  std::string delay;
  LevelList channels;
  LevelList scrollers;
  std::vector<std::string> spot_lines;
};

struct Cue {
  unsigned list = 1;
  std::string number;
  std::string text;
  // Tells an empty TEXT line, which is still written, from no TEXT line at all.
  bool has_text = false;
  std::string up_time, up_delay, down_time, down_delay, link, delay;
  std::string loop_line;
  // Starts with the section of part 0, so front() is valid for each new cue and part 0 is written
  // first.
  std::vector<Section> sections = std::vector<Section>(1);

  // A part named again gets its earlier section back, so its levels add up. Adding a section may
  // move the others, so references returned earlier must not be used after this call.
  Section& SectionFor(unsigned part) {
    auto found = std::find_if(sections.begin(), sections.end(), [part](const Section& s) { return s.part == part; });
    if (found != sections.end()) return *found;
    sections.push_back(Section{part, {}, {}, {}, {}, {}});
    return sections.back();
  }
};

struct Header {
  std::string manufacturer;
  std::string console;
  std::string play_text;
  std::string channels;
  std::string dimmers;
  // Page, then channel, dimmer and level: patched dimmers only.
  std::vector<std::pair<std::string, std::array<std::string, 3>>> patch;
};

void AddLevels(LevelList& list, const std::vector<std::string_view>& words) {
  // Pairs start after the keyword, and a number left without a level is dropped: "CHAN 001 050
  // 002" adds only 1 at 50.
  for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
    list.entries.emplace_back(WithoutLeadingZeros(words[i]), WithoutLeadingZeros(words[i + 1]));
  }
}

void WriteLevels(std::string& out, std::string_view keyword, const LevelList& list) {
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    // A ninth entry starts a new line with the keyword repeated. The break is written before each
    // further line, and the last line is ended after the loop.
    if (i % kEntriesPerLine == 0) out += (i == 0 ? "" : "\n") + std::string(keyword);
    out += " " + list.entries[i].first + "/" + list.entries[i].second;
  }
  if (!list.entries.empty()) out += "\n";
}

// UP 4.0, or UP 4.0 1.5 when there is a delay.
void WriteTime(std::string& out, std::string_view keyword, const std::string& time, const std::string& delay) {
  // Without a time the delay is dropped too, as it could only stand second on the line.
  if (time.empty()) return;
  out += std::string(keyword) + " " + NormalTime(time);
  if (!delay.empty() && !IsZero(delay)) out += " " + NormalTime(delay);
  out += "\n";
}

void WriteSection(std::string& out, const Section& section) {
  if (section.part != 0) {
    out += "PART " + std::to_string(section.part) + "\n";
    WriteTime(out, "UP", section.time, section.delay);
  }
  WriteLevels(out, "CHAN", section.channels);
  WriteLevels(out, "$$SCROLLER", section.scrollers);
  for (const std::string& line : section.spot_lines) out += line + "\n";
}

void WriteCue(std::string& out, const Cue& cue) {
  out += "\nCUE " + cue.number + "\n";
  if (cue.has_text) out += "TEXT " + cue.text + "\n";
  // The cue's own times must come before its sections: an UP after a PART line gives that part's
  // time.
  WriteTime(out, "UP", cue.up_time, cue.up_delay);
  WriteTime(out, "DOWN", cue.down_time, cue.down_delay);
  if (!cue.delay.empty() && !IsZero(cue.delay)) {
    out += "WAIT " + NormalTime(cue.delay) + "\n";
    // The same for the readers of the family's dialect, which take no WAIT.
    out += "$$DELAY " + NormalTime(cue.delay) + "\n";
  }
  // A link of 0 counts as no link.
  if (!cue.link.empty() && !IsZero(cue.link)) out += "LINK " + cue.link + "\n";
  if (!cue.loop_line.empty()) out += cue.loop_line + "\n";
  for (const Section& section : cue.sections) WriteSection(out, section);
}

}  // namespace

PlainUsittText ToPlainUsitt(std::string_view dialect_text, std::string_view family_name,
                            std::optional<unsigned> list) {
  Header header;
  std::vector<Cue> cues;
  unsigned current_list = 1;
  // Points into `cues` and is null outside a cue, where cue lines are skipped. Growing the vector
  // may move the cues, so both this and `section` are set anew at each CUE. `section` is used only
  // while `cue` is not null.
  Cue* cue = nullptr;
  Section* section = nullptr;

  while (!dialect_text.empty()) {
    std::size_t end = dialect_text.find('\n');
    std::string_view line = dialect_text.substr(0, end);
    dialect_text = end == std::string_view::npos ? std::string_view() : dialect_text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    const std::string keyword = UpperCase(words[0]);

    // Whatever follows ENDDATA is ignored.
    if (keyword == "ENDDATA") break;
    if (keyword == "MANUFACTURER") {
      header.manufacturer = TextAfterFirstWord(line, true);
    } else if (keyword == "CONSOLE") {
      header.console = TextAfterFirstWord(line, true);
    } else if (keyword == "$PLAYTEXT") {
      header.play_text = Trimmed(TextAfterFirstWord(line, true));
    } else if (keyword == "SET") {
      const std::string name = UpperCase(Word(words, 1));
      // A later SET replaces an earlier one; a missing value stays empty and its line is not
      // written.
      if (name == "CHANNELS") header.channels = WithoutLeadingZeros(Word(words, 2));
      if (name == "DIMMERS") header.dimmers = WithoutLeadingZeros(Word(words, 2));
    } else if (keyword == "PATCH") {
      // Word 1 is the page, and groups of channel, dimmer and level follow; an incomplete last
      // group is dropped. "PATCH 1 001 012 100" is later written as "PATCH 1 1<12@100".
      for (std::size_t i = 2; i + 2 < words.size(); i += 3) {
        std::string channel = WithoutLeadingZeros(words[i]);
        if (channel == "0") continue;  // an unpatched dimmer
        header.patch.push_back({WithoutLeadingZeros(Word(words, 1)),
                                {channel, WithoutLeadingZeros(words[i + 1]), WithoutLeadingZeros(words[i + 2])}});
      }
    } else if (keyword == "$QLIST") {
      // Holds for the cues that follow, until the next $QLIST. The cue is closed so that lines
      // before the next CUE don't change the previous one.
      current_list = static_cast<unsigned>(std::strtoul(std::string(Word(words, 1)).c_str(), nullptr, 10));
      cue = nullptr;
    } else if (keyword == "CUE") {
      cues.push_back(Cue{});
      cue = &cues.back();
      cue->list = current_list;
      cue->number = std::string(Word(words, 1));
      section = &cue->sections.front();
    } else if (keyword.starts_with('$') && !keyword.starts_with("$$")) {
      // This test comes after $PLAYTEXT and $QLIST, which also start with one $, and before the
      // cue keywords. With the cue closed, the lines of such a block, a TEXT for instance, are
      // skipped until the next CUE.
      cue = nullptr;  // library entries and the show-wide tables
    } else if (cue != nullptr) {
      if (keyword == "TEXT") {
        cue->text = Trimmed(TextAfterFirstWord(line, true));
        cue->has_text = true;
      } else if (keyword == "UP") {
        cue->up_time = Word(words, 1);
        cue->up_delay = Word(words, 2);
      } else if (keyword == "DOWN") {
        cue->down_time = Word(words, 1);
        cue->down_delay = Word(words, 2);
      } else if (keyword == "LINK") {
        cue->link = Word(words, 1);
      } else if (keyword == "$$DELAY") {
        cue->delay = Word(words, 1);
      } else if (keyword == "$$LOOP") {
        // The line is kept whole for output unless its first value is zero.
        if (!IsZero(Word(words, 1))) cue->loop_line = Trimmed(line);
      } else if (keyword == "PART") {
        // A missing number reads as 0 and leads back to the cue's own section.
        section = &cue->SectionFor(static_cast<unsigned>(std::strtoul(std::string(Word(words, 1)).c_str(), nullptr, 10)));
      } else if (keyword == "$$PTIME") {
        section->time = Word(words, 1);
        section->delay = Word(words, 2);
      } else if (keyword == "CHAN") {
        AddLevels(section->channels, words);
      } else if (keyword == "$$SCROLLER") {
        AddLevels(section->scrollers, words);
      } else if (keyword == "$$SPOT") {
        section->spot_lines.push_back(Trimmed(line));
      }
    }
  }

  PlainUsittText result;
  // Only lists that have a cue are collected; a $QLIST with no cue after it doesn't appear.
  for (const Cue& c : cues) {
    if (std::find(result.lists.begin(), result.lists.end(), c.list) == result.lists.end()) result.lists.push_back(c.list);
  }
  result.list = list ? *list : result.lists.empty() ? 1 : result.lists.front();
  // A list asked for by number must have a cue, so in a text without cues even list 1 is not
  // found. Only a call without `list` then gets the header.
  result.list_found = !list || std::find(result.lists.begin(), result.lists.end(), *list) != result.lists.end();
  if (!result.list_found) return result;

  std::string& out = result.text;
  out += "IDENT 3:0\n";
  out += "! " + std::string(family_name) + " show, cue list " + std::to_string(result.list) + "\n";
  if (result.lists.size() > 1) {
    out += "! The show holds the cue lists";
    for (std::size_t i = 0; i < result.lists.size(); ++i) out += (i == 0 ? " " : ", ") + std::to_string(result.lists[i]);
    out += "; each is a text of its own\n";
  }
  if (!header.play_text.empty()) out += "! " + header.play_text + "\n";
  if (!header.manufacturer.empty()) out += "MANUFACTURER " + header.manufacturer + "\n";
  if (!header.console.empty()) out += "CONSOLE " + header.console + "\n";
  // Stands before SET, PATCH and the cues, so that it clears none of them.
  out += "CLEAR ALL\n";
  if (!header.channels.empty()) out += "SET CHANNELS " + header.channels + "\n";
  if (!header.dimmers.empty()) out += "SET DIMMERS " + header.dimmers + "\n";
  std::string page;
  std::size_t on_line = 0;
  for (const auto& [entry_page, entry] : header.patch) {
    // A stored page is never empty, so the first entry always opens a PATCH line, and an empty
    // `page` means that no line came before. Entries stay in the order read: a page that comes
    // back later opens a new line.
    if (entry_page != page || on_line == kEntriesPerLine) {
      out += (page.empty() ? "" : "\n") + std::string("PATCH ") + entry_page;
      page = entry_page;
      on_line = 0;
    }
    out += " " + entry[0] + "<" + entry[1] + "@" + entry[2];
    ++on_line;
  }
  if (!header.patch.empty()) out += "\n";
  for (const Cue& c : cues) {
    if (c.list == result.list) WriteCue(out, c);
  }
  out += "\nENDDATA\n";
  return result;
}

}  // namespace ustconv
