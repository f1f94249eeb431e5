// A show as a technician thinks of it, whatever form it came in: the header
// facts, the patch, the devices, the cue lists with their cues, the libraries
// and the play text. Each family reads its own dialect of show text into it
// and writes it back as that dialect; a binary show is read through its own
// export, so each binary layout has one decoder. The comparison of two shows
// (show_diff.h), `ustconv show`, the plain USITT writer and the show window
// all work on this model.
//
// Values are kept as the text gives them: levels as a percentage or as the
// byte of an H level, times in tenths of a second, cue numbers as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ustconv::show {

// A level as the text writes it: a percentage (0 to 100; a 16-bit spot
// value of an R8 show reaches 200), or the byte of an H level.
struct Level {
  std::uint16_t value = 0;
  bool is_byte = false;  // an H level: `value` is the byte itself (0 to 255)
  friend bool operator==(const Level&, const Level&) = default;
};

// A time or delay in tenths of a second.
using Tenths = std::uint32_t;

struct Timing {
  Tenths time = 0;
  Tenths delay = 0;
  friend bool operator==(const Timing&, const Timing&) = default;
};

// A numbered item at a level: a channel, a scroller, or a spot attribute.
struct NumberedLevel {
  unsigned number = 0;
  Level level;
  friend bool operator==(const NumberedLevel&, const NumberedLevel&) = default;
};

// The palette references of a spot in a cue (0: none).
struct PaletteReferences {
  unsigned position = 0;
  unsigned gobo = 0;
  unsigned colour = 0;
  friend bool operator==(const PaletteReferences&, const PaletteReferences&) = default;
};

// The values one spot takes in a cue or a library entry, by the attribute
// (parameter) number the text shows, in rising order.
struct SpotValues {
  unsigned spot = 0;
  std::vector<NumberedLevel> attributes;
  PaletteReferences palettes;
  friend bool operator==(const SpotValues&, const SpotValues&) = default;
};

// One spot attribute that fades in a part.
struct SpotAttribute {
  unsigned spot = 0;
  unsigned attribute = 0;
  friend bool operator==(const SpotAttribute&, const SpotAttribute&) = default;
  friend auto operator<=>(const SpotAttribute&, const SpotAttribute&) = default;
};

// A part of a cue: its timing and what fades in it (numbers in rising order).
struct Part {
  unsigned number = 0;  // 1 and up; part 0 is the cue itself
  Timing timing;        // $$PTIME: the part's time and delay
  std::vector<unsigned> channels;
  std::vector<unsigned> scrollers;
  std::vector<SpotAttribute> spot_values;
  friend bool operator==(const Part&, const Part&) = default;
};

struct Cue {
  std::string number;  // as the text writes it: "12.5"
  std::string label;   // TEXT; empty when none
  Timing up;
  Timing down;
  Tenths extra_delay = 0;    // $$DELAY
  std::string link;          // LINK cue number as written ("0.0": none)
  std::string loop_cue;      // $$LOOP cue number as written ("0.0": none)
  unsigned loop_count = 0;   // $$LOOP count byte
  // Every channel and scroller the cue sets, its parts' included, in rising
  // number order; a level 0 the text writes is kept.
  std::vector<NumberedLevel> channels;
  std::vector<NumberedLevel> scrollers;
  // Every spot with values, in rising spot order, its parts' values included.
  std::vector<SpotValues> spots;
  std::vector<Part> parts;  // in rising part order
  friend bool operator==(const Cue&, const Cue&) = default;
};

struct CueList {
  unsigned number = 1;
  std::vector<Cue> cues;  // in the order of the text
  friend bool operator==(const CueList&, const CueList&) = default;
};

// A dimmer patched to a channel (channel 0: not patched) at a level.
struct PatchEntry {
  unsigned channel = 0;
  unsigned dimmer = 0;
  Level level;
  friend bool operator==(const PatchEntry&, const PatchEntry&) = default;
};

// A pair of numbers: scroller to dimmer, scroller to channel, input to
// channel, spot to XY setting.
struct NumberPair {
  unsigned first = 0;
  unsigned second = 0;
  friend bool operator==(const NumberPair&, const NumberPair&) = default;
};

// A device definition: which parameter number each attribute slot (section)
// of the device shows.
struct Device {
  unsigned type = 0;
  std::vector<NumberPair> slots;  // slot (section) -> parameter number, in slot order
  friend bool operator==(const Device&, const Device&) = default;
};

struct SpotPatchEntry {
  unsigned spot = 0;
  unsigned device = 0;
  unsigned dimmer = 0;
  unsigned line = 0;
  friend bool operator==(const SpotPatchEntry&, const SpotPatchEntry&) = default;
};

enum class LibraryKind { kPosition, kGobo, kColour };

struct LibraryEntry {
  LibraryKind kind = LibraryKind::kPosition;
  std::string number;  // as written
  std::string label;
  std::vector<SpotValues> spots;
  friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// A count the header sets (SET ...), kept by its keyword as written in upper
// case: "CHANNELS", "DIMMERS", "$SPOTS", "$SPOTS_S", ...
struct HeaderCount {
  std::string keyword;
  unsigned value = 0;
  friend bool operator==(const HeaderCount&, const HeaderCount&) = default;
};

struct Show {
  // What the show was read from: the family's name ("Quill", "R8") or
  // "USITT" for plain USITT ASCII and other desks' texts; whether it came
  // from a binary show or from text.
  std::string family;
  bool from_show_file = false;
  std::string manufacturer;  // MANUFACTURER as written
  std::string console;       // CONSOLE as written: "QUILL", "MERIDIAN", "HALCYONR8", ...
  std::optional<unsigned> show_number;  // from the file name, cXXXY -> XXXY
  std::optional<unsigned> disk_version;  // $DISKVER

  unsigned channels = 0;
  unsigned dimmers = 0;
  unsigned scrollers = 0;
  unsigned frames = 0;
  unsigned spots = 0;
  unsigned inputs = 0;
  std::vector<HeaderCount> counts;  // every SET line, in order (the spot classes included)

  std::vector<PatchEntry> patch;                  // in the order of the text
  std::vector<PatchEntry> scroller_patch;         // channel field holds the scroller
  std::vector<NumberPair> scroller_to_channel;
  std::vector<NumberPair> input_to_channel;
  std::vector<NumberPair> spot_xy;
  std::vector<Device> devices;
  std::vector<SpotPatchEntry> spot_patch;

  std::vector<CueList> cue_lists;  // in the order of their first cue
  std::vector<LibraryEntry> libraries;
  std::string play_text;

  std::size_t cue_count() const {
    std::size_t count = 0;
    for (const CueList& list : cue_lists) count += list.cues.size();
    return count;
  }
  friend bool operator==(const Show&, const Show&) = default;
};

}  // namespace ustconv::show
