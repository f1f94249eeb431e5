#include "show/usitt_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "show/show_values.h"

namespace ustconv::show {

namespace {

// The 7-bit stand-ins of Windows-1252 from 128 up; "?" where it has no sign.
constexpr std::array<std::string_view, 128> kHighStandIns = {
    // 128 to 159: the Windows letters and signs
    "EUR", "?", ",", "f", "\"", "...", "+", "+", "^", "%", "S", "<", "OE", "?", "Z", "?",
    "?", "'", "'", "\"", "\"", "*", "-", "-", "~", "TM", "s", ">", "oe", "?", "z", "Y",
    // 160 to 191: signs
    " ", ".", "c", "L", "?", "Y", "|", "S", "\"", "(c)", "a", "\"", "-", "-", "(r)", "-",
    "o", "+-", "2", "3", "'", "u", "P", ".", ",", "1", "o", "\"", "1/4", "1/2", "3/4", "?",
    // 192 to 255: the letters
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
};

// The code points of Windows-1252's bytes 128 to 159 (0 where it has none).
constexpr std::array<std::uint16_t, 32> kWindowsCodePoints = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Windows-1252 byte of a code point from 128 up, if it has one.
std::optional<unsigned> WindowsByteOf(std::uint32_t code_point) {
  if (code_point >= 0xA0 && code_point <= 0xFF) return code_point;
  for (std::size_t i = 0; i < kWindowsCodePoints.size(); ++i) {
    if (kWindowsCodePoints[i] != 0 && kWindowsCodePoints[i] == code_point) return static_cast<unsigned>(0x80 + i);
  }
  return std::nullopt;
}

// The code points of `text` when it is valid UTF-8 with at least one
// character above 127; nothing otherwise.
std::optional<std::vector<std::uint32_t>> Utf8CodePoints(std::string_view text) {
  std::vector<std::uint32_t> code_points;
  bool above_127 = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    std::uint32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code_point = code_point << 6 | (next & 0x3F);
    }
    // Overlong forms and surrogates are no UTF-8.
    if ((length == 3 && (code_point < 0x800 || (code_point >= 0xD800 && code_point <= 0xDFFF))) ||
        (length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF))) {
      return std::nullopt;
    }
    above_127 = above_127 || length > 1;
    code_points.push_back(code_point);
    i += length;
  }
  if (!above_127) return std::nullopt;
  return code_points;
}

void AppendSevenBit(std::string& out, std::uint32_t character) {
  if (character == '!') {
    out += '.';
  } else if (character < 0x20 || character == 0x7F) {
    out += ' ';
  } else if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (std::optional<unsigned> byte = WindowsByteOf(character)) {
    out += kHighStandIns[*byte - 0x80];
  } else {
    out += '?';
  }
}

// Tenths as the standard writes a time: s.t below a minute, else m:ss.t or
// h:mm:ss.t.
std::string PlainTime(Tenths tenths) {
  const Tenths seconds = tenths / 10;
  std::string text;
  auto two_digits = [&text](Tenths value) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
  };
  if (seconds < 60) {
    text = std::to_string(seconds);
  } else if (seconds < 3600) {
    text = std::to_string(seconds / 60) + ":";
    two_digits(seconds % 60);
  } else {
    text = std::to_string(seconds / 3600) + ":";
    two_digits(seconds / 60 % 60);
    text += ':';
    two_digits(seconds % 60);
  }
  text += '.';
  text += static_cast<char>('0' + tenths % 10);
  return text;
}

// A cue number as written, for a line of its own: 7-bit, and short enough
// for any line it is in.
std::string PlainNumber(std::string_view number) { return SevenBitLabel(number).substr(0, 60); }

// Entries after a keyword, going on in a line of the same keyword where the
// next entry would pass the longest line.
class EntryLines {
 public:
  EntryLines(std::string& out, std::string lead) : out_(out), lead_(std::move(lead)) {}
  EntryLines(const EntryLines&) = delete;
  EntryLines& operator=(const EntryLines&) = delete;
  ~EntryLines() { End(); }

  void Add(std::string_view entry) {
    if (length_ != 0 && length_ + 1 + entry.size() > kMaxPlainUsittLine) End();
    if (length_ == 0) {
      out_ += lead_;
      length_ = lead_.size();
    }
    out_ += ' ';
    out_ += entry;
    length_ += 1 + entry.size();
  }
  void End() {
    if (length_ != 0) out_ += '\n';
    length_ = 0;
  }

 private:
  std::string& out_;
  const std::string lead_;
  std::size_t length_ = 0;
};

void WriteTimeLine(std::string& out, std::string_view keyword, const Timing& timing) {
  out += keyword;
  out += ' ';
  out += PlainTime(timing.time);
  if (timing.delay != 0) out += ' ' + PlainTime(timing.delay);
  out += '\n';
}

// "! " and the text in 7-bit, in as many comment lines as it takes.
void WriteComment(std::string& out, std::string_view text) {
  const std::string plain = SevenBitLabel(text);
  constexpr std::size_t kRoom = kMaxPlainUsittLine - 2;
  for (std::size_t start = 0; start < plain.size(); start += kRoom) {
    out += "! " + plain.substr(start, kRoom) + "\n";
  }
}

template <typename Item>
bool Contains(const std::vector<Item>& items, const Item& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// What fades in one section of a cue: part 0 (the cue itself, `part` null)
// or one part.
struct Section {
  const Part* part = nullptr;
  std::vector<const NumberedLevel*> channels;
  std::vector<const NumberedLevel*> scrollers;
  // Each spot with the attributes that fade here.
  std::vector<std::pair<const SpotValues*, std::vector<const NumberedLevel*>>> spots;
};

std::vector<Section> SectionsOf(const Cue& cue) {
  std::vector<Section> sections(1 + cue.parts.size());
  for (std::size_t i = 0; i < cue.parts.size(); ++i) sections[i + 1].part = &cue.parts[i];
  auto section_of = [&](auto in_part) -> Section& {
    for (std::size_t i = 0; i < cue.parts.size(); ++i) {
      if (in_part(cue.parts[i])) return sections[i + 1];
    }
    return sections[0];
  };
  for (const NumberedLevel& channel : cue.channels) {
    section_of([&](const Part& part) { return Contains(part.channels, channel.number); }).channels.push_back(&channel);
  }
  for (const NumberedLevel& scroller : cue.scrollers) {
    section_of([&](const Part& part) { return Contains(part.scrollers, scroller.number); })
        .scrollers.push_back(&scroller);
  }
  for (const SpotValues& spot : cue.spots) {
    for (const NumberedLevel& attribute : spot.attributes) {
      Section& section = section_of([&](const Part& part) {
        return Contains(part.spot_values, SpotAttribute{spot.spot, attribute.number});
      });
      if (section.spots.empty() || section.spots.back().first != &spot) section.spots.push_back({&spot, {}});
      section.spots.back().second.push_back(&attribute);
    }
    // The palettes of a spot without values of its own go with the cue.
    if (spot.attributes.empty()) sections[0].spots.push_back({&spot, {}});
  }
  return sections;
}

void WriteSection(std::string& out, const Section& section) {
  if (section.part != nullptr) {
    out += "PART " + std::to_string(section.part->number) + "\n";
    WriteTimeLine(out, "UP", section.part->timing);
  }
  {
    EntryLines lines(out, "CHAN");
    for (const NumberedLevel* channel : section.channels) {
      lines.Add(std::to_string(channel->number) + "/" + FormatLevel(channel->level));
    }
  }
  {
    EntryLines lines(out, "$$SCROLLER");
    for (const NumberedLevel* scroller : section.scrollers) {
      lines.Add(std::to_string(scroller->number) + "/" + FormatLevel(scroller->level));
    }
  }
  for (const auto& [spot, attributes] : section.spots) {
    const std::string lead = "$$SPOT " + std::to_string(spot->spot);
    {
      EntryLines lines(out, lead);
      for (const NumberedLevel* attribute : attributes) {
        lines.Add(std::to_string(attribute->number) + "@" + FormatLevel(attribute->level));
      }
    }
    // The spot's palette references with each part of its values, as the
    // consoles' texts have them.
    const PaletteReferences& palettes = spot->palettes;
    if (palettes == PaletteReferences{}) continue;
    EntryLines lines(out, lead);
    if (palettes.position != 0) lines.Add("POS<" + std::to_string(palettes.position));
    if (palettes.gobo != 0) lines.Add("GOB<" + std::to_string(palettes.gobo));
    if (palettes.colour != 0) lines.Add("COL<" + std::to_string(palettes.colour));
  }
}

// TEXT and as much of the label as the line holds; the rest in comments.
void WriteLabel(std::string& out, std::string_view label) {
  const std::string plain = SevenBitLabel(label);
  constexpr std::size_t kRoom = kMaxPlainUsittLine - 5;
  out += "TEXT " + plain.substr(0, kRoom) + "\n";
  if (plain.size() > kRoom) WriteComment(out, plain.substr(kRoom));
}

void WriteCue(std::string& out, const Cue& cue) {
  out += "\nCUE " + PlainNumber(cue.number) + "\n";
  if (!cue.label.empty()) WriteLabel(out, cue.label);
  WriteTimeLine(out, "UP", cue.up);
  WriteTimeLine(out, "DOWN", cue.down);
  if (!IsNoCue(cue.link)) out += "LINK " + PlainNumber(cue.link) + "\n";
  if (cue.extra_delay != 0) out += "$$DELAY " + PlainTime(cue.extra_delay) + "\n";
  if (!IsNoCue(cue.loop_cue)) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "$$LOOP " + PlainNumber(cue.loop_cue) + " , H";
    if (cue.loop_count >= 16) out += kHex[cue.loop_count >> 4 & 0xF];
    out += kHex[cue.loop_count & 0xF];
    out += '\n';
  }
  for (const Section& section : SectionsOf(cue)) WriteSection(out, section);
}

std::optional<unsigned> CountOf(const Show& show, std::string_view keyword) {
  for (const HeaderCount& count : show.counts) {
    if (count.keyword == keyword) return count.value;
  }
  return std::nullopt;
}

}  // namespace

std::string SevenBitLabel(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  if (std::optional<std::vector<std::uint32_t>> code_points = Utf8CodePoints(text)) {
    for (std::uint32_t code_point : *code_points) AppendSevenBit(plain, code_point);
  } else {
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      const bool windows_sign = byte >= 0x80 && byte < 0xA0;
      // A byte Windows-1252 leaves empty has no sign: U+FFFD stands for it.
      const std::uint32_t code_point = !windows_sign ? byte : kWindowsCodePoints[byte - 0x80] != 0 ? kWindowsCodePoints[byte - 0x80] : 0xFFFD;
      AppendSevenBit(plain, code_point);
    }
  }
  return plain;
}

std::string WritePlainUsitt(const Show& show, const CueList& list) {
  std::string out = "IDENT 3:0\n";
  WriteComment(out, (show.family.empty() ? std::string("The") : show.family) + " show, cue list " +
                        std::to_string(list.number));
  if (show.cue_lists.size() > 1) {
    std::string lists = "The show holds the cue lists";
    for (std::size_t i = 0; i < show.cue_lists.size(); ++i) {
      lists += (i == 0 ? " " : ", ") + std::to_string(show.cue_lists[i].number);
    }
    WriteComment(out, lists + "; each is a text of its own");
  }
  if (!show.play_text.empty()) WriteComment(out, show.play_text);
  if (!show.manufacturer.empty()) out += "MANUFACTURER " + SevenBitLabel(show.manufacturer).substr(0, 67) + "\n";
  if (!show.console.empty()) out += "CONSOLE " + SevenBitLabel(show.console).substr(0, 72) + "\n";
  out += "CLEAR ALL\n";
  if (std::optional<unsigned> channels = CountOf(show, "CHANNELS")) out += "SET CHANNELS " + std::to_string(*channels) + "\n";
  if (std::optional<unsigned> dimmers = CountOf(show, "DIMMERS")) out += "SET DIMMERS " + std::to_string(*dimmers) + "\n";
  {
    EntryLines lines(out, "PATCH 1");
    for (const PatchEntry& entry : show.patch) {
      if (entry.channel == 0) continue;  // an unpatched dimmer
      lines.Add(std::to_string(entry.channel) + "<" + std::to_string(entry.dimmer) + "@" + FormatLevel(entry.level));
    }
  }
  for (const Cue& cue : list.cues) WriteCue(out, cue);
  out += "\nENDDATA\n";
  return out;
}

}  // namespace ustconv::show
