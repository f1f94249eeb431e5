// Checks plain USITT texts made by `--usitt` against the show they came from,
// read into the show model from the family's own export:
//
//   plain_usitt_check strict quill|r8 SOURCE.ust LIST PLAIN.asc
//     The strict reader of the standard reads PLAIN.asc without one fault and
//     finds cue list LIST of the source cue by cue: numbers, labels, up and
//     down times and delays, links, channel levels, parts with their times
//     and channels; and the patch and SET CHANNELS of the source.
//   plain_usitt_check back quill|r8 SOURCE.ust LIST quill|r8 BACK.ust
//     BACK.ust, the dialect export of the show a family's import made of the
//     plain text, holds cue list LIST of the source again with its cues,
//     labels, times, channel levels and parts (and links and loops where the
//     family of BACK keeps them). Spot and scroller values stay out: the
//     plain text has no device or scroller patch for an import to place them,
//     and so do the parts that fade nothing else; so do the 1 % channel
//     levels in an R8 show, which holds none.
//
// Fails naming each cue and item that differ.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "show/show_values.h"
#include "show/usitt_writer.h"
#include "showtext/formatting.h"
#include "support/strict_usitt.h"
#include "support/text_mode.h"

namespace {

using namespace ustconv;
using ustconv::testing::StrictCue;
using ustconv::testing::StrictText;
using ustconv::testing::FileBytes;
using ustconv::testing::TextModeContents;



show::Show ReadDialect(const std::string& family, const char* path) {
  const std::string text = TextModeContents(path);
  return family == "quill" ? quill::ReadShowText(text) : r8::ReadShowText(text);
}

const show::CueList* ListOf(const show::Show& show, unsigned number) {
  for (const show::CueList& list : show.cue_lists) {
    if (list.number == number) return &list;
  }
  return nullptr;
}

int failures = 0;
void Fail(const std::string& what) {
  if (++failures <= 40) std::fprintf(stderr, "%s\n", what.c_str());
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// The label as a standard reader has it: 7-bit, no '!', at most the 75
// characters a TEXT line holds.
std::string PlainLabel(const std::string& label) { return Trimmed(show::SevenBitLabel(label).substr(0, 75)); }

std::string TimingText(unsigned time, unsigned delay) {
  return std::to_string(time) + "/" + std::to_string(delay) + " tenths";
}

void CheckStrict(const show::Show& source, const show::CueList& list, const char* plain_path) {
  const std::string bytes = FileBytes(plain_path);
  if (!bytes.starts_with("IDENT 3:0\r\n")) Fail("IDENT 3:0 is not the first line");
  for (std::size_t at = bytes.find("\r\nTEXT"); at != std::string::npos; at = bytes.find("\r\nTEXT", at + 1)) {
    const std::size_t end = bytes.find("\r\n", at + 2);
    if (bytes.substr(at, end - at).find('!') != std::string::npos) Fail("a '!' in a TEXT line");
  }
  const StrictText strict = testing::ReadStrictUsitt(bytes);
  for (const std::string& error : strict.errors) Fail(error);

  const std::string prefix = std::string(plain_path) + ": ";
  std::map<std::string, unsigned> counts;
  for (const show::HeaderCount& count : source.counts) counts[count.keyword] = count.value;
  if (counts.contains("CHANNELS") &&
      (!strict.set.contains("CHANNELS") || strict.set.at("CHANNELS") != std::to_string(counts["CHANNELS"]))) {
    Fail(prefix + "SET CHANNELS differs");
  }
  std::vector<show::PatchEntry> patched;
  for (const show::PatchEntry& entry : source.patch) {
    if (entry.channel != 0) patched.push_back(entry);
  }
  if (patched.size() != strict.patch.size()) {
    Fail(prefix + "patch entries: " + std::to_string(patched.size()) + " -> " + std::to_string(strict.patch.size()));
  } else {
    for (std::size_t i = 0; i < patched.size(); ++i) {
      const auto& read = strict.patch[i];
      if (read.channel != patched[i].channel || read.dimmer != patched[i].dimmer ||
          read.level.value != patched[i].level.value || read.level.hex != patched[i].level.is_byte) {
        Fail(prefix + "patch entry " + std::to_string(i + 1) + " (dimmer " + std::to_string(patched[i].dimmer) + ") differs");
      }
    }
  }

  if (list.cues.size() != strict.cues.size()) {
    Fail(prefix + "cues: " + std::to_string(list.cues.size()) + " -> " + std::to_string(strict.cues.size()));
  }
  for (std::size_t i = 0; i < list.cues.size() && i < strict.cues.size(); ++i) {
    const show::Cue& cue = list.cues[i];
    const StrictCue& read = strict.cues[i];
    const std::string where = prefix + "cue " + cue.number + ": ";
    if (read.number != cue.number) Fail(where + "number " + read.number);
    if (read.label != PlainLabel(cue.label)) Fail(where + "label '" + read.label + "'");
    if (!read.up || read.up->time != cue.up.time || read.up->delay != cue.up.delay) Fail(where + "up time");
    if (!read.down || read.down->time != cue.down.time || read.down->delay != cue.down.delay) Fail(where + "down time");
    if (read.link != (show::IsNoCue(cue.link) ? "" : cue.link)) Fail(where + "link '" + read.link + "'");
    std::map<unsigned, show::Level> channels;
    for (const show::NumberedLevel& channel : cue.channels) channels[channel.number] = channel.level;
    if (channels.size() != read.channels.size()) {
      Fail(where + "channels: " + std::to_string(channels.size()) + " -> " + std::to_string(read.channels.size()));
    }
    for (const auto& [number, level] : channels) {
      auto found = read.channels.find(number);
      if (found == read.channels.end() || found->second.value != level.value || found->second.hex != level.is_byte) {
        Fail(where + "channel " + std::to_string(number));
      }
    }
    if (cue.parts.size() != read.parts.size()) Fail(where + "parts: " + std::to_string(read.parts.size()));
    for (std::size_t p = 0; p < cue.parts.size() && p < read.parts.size(); ++p) {
      const show::Part& part = cue.parts[p];
      const auto& read_part = read.parts[p];
      if (read_part.number != part.number) Fail(where + "part number " + std::to_string(read_part.number));
      if (read_part.up.time != part.timing.time || read_part.up.delay != part.timing.delay) {
        Fail(where + "part " + std::to_string(part.number) + " time " +
             TimingText(read_part.up.time, read_part.up.delay));
      }
      // The channels of the part that the cue sets.
      std::set<unsigned> expected;
      for (unsigned channel : part.channels) {
        if (channels.contains(channel)) expected.insert(channel);
      }
      if (expected != std::set<unsigned>(read_part.channels.begin(), read_part.channels.end())) {
        Fail(where + "part " + std::to_string(part.number) + " channels");
      }
    }
  }
}

// A level by what it shows in the percent of a dialect text.
int Percent(show::Level level) { return LevelToPercent(static_cast<std::uint16_t>(show::LevelByte(level))); }

template <typename Items>
std::map<unsigned, int> PercentOf(const Items& items) {
  std::map<unsigned, int> percent;
  for (const show::NumberedLevel& item : items) percent[item.number] = Percent(item.level);
  return percent;
}

void CheckBack(const show::CueList& list, const std::string& back_family, const show::Show& back, const char* back_path) {
  const show::CueList* back_list = nullptr;
  for (const show::CueList& candidate : back.cue_lists) {
    if (candidate.cues.size() == list.cues.size()) back_list = &candidate;
  }
  const std::string prefix = std::string(back_path) + ": ";
  if (back_list == nullptr || back.cue_lists.size() != 1) {
    Fail(prefix + "no cue list of " + std::to_string(list.cues.size()) + " cues");
    return;
  }
  for (std::size_t i = 0; i < list.cues.size(); ++i) {
    const show::Cue& cue = list.cues[i];
    const show::Cue& read = back_list->cues[i];
    const std::string where = prefix + "cue " + cue.number + ": ";
    if (show::CanonicalNumber(read.number) != show::CanonicalNumber(cue.number)) Fail(where + "number " + read.number);
    if (Trimmed(read.label) != PlainLabel(cue.label)) Fail(where + "label '" + read.label + "'");
    if (read.up != cue.up) Fail(where + "up " + TimingText(read.up.time, read.up.delay));
    if (read.down != cue.down) Fail(where + "down " + TimingText(read.down.time, read.down.delay));
    if (read.extra_delay != cue.extra_delay) Fail(where + "extra delay");
    // An R8 show holds no 1 % channel level: such a channel is left out.
    const bool r8 = back_family == "r8";
    std::map<unsigned, int> channels = PercentOf(cue.channels);
    std::erase_if(channels, [r8](const auto& channel) { return r8 && channel.second == 1; });
    const std::map<unsigned, int> read_channels = PercentOf(read.channels);
    for (const auto& [number, percent] : channels) {
      auto found = read_channels.find(number);
      if (found == read_channels.end() || found->second != percent) {
        Fail(where + "channel " + std::to_string(number) + ": " + std::to_string(percent) + " -> " +
             (found == read_channels.end() ? std::string("-") : std::to_string(found->second)));
      }
    }
    if (channels.size() != read_channels.size()) Fail(where + "channels beyond the source's");
    // The parts that fade channels; a part of spots and scrollers alone has
    // nothing an import of the plain text keeps.
    std::vector<show::Part> parts;
    for (show::Part part : cue.parts) {
      std::erase_if(part.channels, [&](unsigned channel) { return !channels.contains(channel); });
      if (!part.channels.empty()) parts.push_back(part);
    }
    if (read.parts.size() != parts.size()) {
      Fail(where + "parts: " + std::to_string(parts.size()) + " -> " + std::to_string(read.parts.size()));
    } else {
      for (std::size_t p = 0; p < parts.size(); ++p) {
        if (read.parts[p].number != parts[p].number || read.parts[p].timing != parts[p].timing ||
            read.parts[p].channels != parts[p].channels) {
          Fail(where + "part " + std::to_string(parts[p].number));
        }
      }
    }
    if (back_family == "r8") {
      if (show::CanonicalNumber(read.link) != show::CanonicalNumber(cue.link)) Fail(where + "link");
      if (show::CanonicalNumber(read.loop_cue) != show::CanonicalNumber(cue.loop_cue) ||
          read.loop_count != cue.loop_count) {
        Fail(where + "loop");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "strict" && argc == 6) || (mode == "back" && argc == 7))) {
    std::fprintf(stderr,
                 "usage: plain_usitt_check strict quill|r8 SOURCE.ust LIST PLAIN.asc\n"
                 "       plain_usitt_check back quill|r8 SOURCE.ust LIST quill|r8 BACK.ust\n");
    return 2;
  }
  const std::string family = argv[2];
  const show::Show source = ReadDialect(family, argv[3]);
  const unsigned number = static_cast<unsigned>(std::stoul(argv[4]));
  const show::CueList* list = ListOf(source, number);
  if (list == nullptr) {
    std::fprintf(stderr, "%s: no cue list %u\n", argv[3], number);
    return 1;
  }
  if (mode == "strict") {
    CheckStrict(source, *list, argv[5]);
  } else {
    const std::string back_family = argv[5];
    CheckBack(*list, back_family, ReadDialect(back_family, argv[6]), argv[6]);
  }
  if (failures > 40) std::fprintf(stderr, "... %d differences in all\n", failures);
  return failures == 0 ? 0 : 1;
}
