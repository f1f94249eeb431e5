// Writes a large made-up show text and the device file that goes with it, the
// same bytes for the same seed:
//   make_big_show quill|r8 CUES OUT_BASE [CHANNELS [SEED]]
// gives OUT_BASE.ust and OUT_BASE.MIX. The texts follow the dialect as the
// exporters write it: patch, devices of every spot class, cues with channel,
// scroller and spot levels, parts with their times, texts, palette references,
// and library entries of all three kinds, so that the importers write big
// show files for the exporters to read.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "quill/quill_fixture_writer.h"
#include "r8_fixture_writer.h"
#include "r8_import_mix_support.h"

namespace {

// A linear congruential generator: the same seed gives the same show on every host.
class Random {
 public:
  // One step is thrown away so that the first number drawn is already two steps from the seed.
  explicit Random(std::uint64_t seed) : state_(seed) { Next(); }
  // 0 to bound - 1.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
  // True about once in n calls. Like every draw it moves the generator on, so adding or removing a
  // call changes all that follows in the show.
  bool OneIn(int n) { return Below(n) == 0; }
  // Starts at 1, so a level that is written is never 0.
  int Percent() { return 1 + Below(100); }
  // Seconds below 60 with a tenth, which both dialects read back.
  int ShortTimeTenths() { return Below(600); }

 private:
  // The state wraps modulo 2^64 by unsigned arithmetic. The low bits of such a generator repeat
  // after short periods, so only the upper 31 are handed out, which also fit an int.
  std::uint64_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  std::uint64_t state_;
};

class Text {
 public:
  // Each call formats one short piece, under the 256 bytes of the buffer; long lines grow from
  // many calls. The attribute counts `this` as argument 1, so the format is 2. Formats that
  // helpers receive as parameters are not literals there, so their arguments must be matched by
  // hand.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length > 0) text_.append(buffer, static_cast<std::size_t>(length));
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// "12.5" for 125 tenths.
std::string Tenths(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// Cue k (from 0): numbers 0.1 to 999.9, a new cue list after each 9 999.
std::string CueNumber(int k) { return Tenths(k % 9999 + 1); }
// k = 9998 is cue 999.9 of list 1, and k = 9999 is cue 0.1 of list 2. Number and list must both
// divide by 9999, or numbers would repeat within a list.
int CueList(int k) { return k / 9999 + 1; }

// `count` distinct numbers from 1 to `limit`, ascending.
std::vector<int> Subset(Random& random, int limit, int count) {
  // Without this cap the loop below would never end, since it waits for `count` different numbers.
  // It also lets callers ask freely: 40 channels of a rig with 10 gives all 10.
  if (count > limit) count = limit;
  std::vector<bool> taken(static_cast<std::size_t>(limit) + 1, false);
  // A number drawn twice is passed over without being counted, so the draws used up vary, but the
  // same seed still gives the same set.
  for (int placed = 0; placed < count;) {
    const auto n = static_cast<std::size_t>(1 + random.Below(limit));
    if (!taken[n]) {
      taken[n] = true;
      ++placed;
    }
  }
  std::vector<int> numbers;
  // Reading the flags in order gives the ascending list without a sort.
  for (int n = 1; n <= limit; ++n) {
    if (taken[static_cast<std::size_t>(n)]) numbers.push_back(n);
  }
  return numbers;
}

// One device of a show: its type number and the attribute (Quill) or
// parameter (R8) numbers it has, each equal to its slot or section.
struct Device {
  int type;
  std::vector<int> numbers;
};

// `more` goes after the run as it stands, unsorted, so callers pass higher numbers to keep the
// list ascending. Range(1, 22, Range(24, 31)) gives 30 numbers and leaves out 23.
std::vector<int> Range(int first, int last, std::vector<int> more = {}) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  numbers.insert(numbers.end(), more.begin(), more.end());
  return numbers;
}

// Spot lines of one spot: `values` of its device's numbers with levels, then
// sometimes its palette references.
void AddSpotValues(Text& text, Random& random, const char* opener, int spot, const Device& device, int values,
                   int per_line, const char* entry) {
  // These are positions in the device's list, counted from 1, not the numbers themselves: for the
  // list 1 to 10, 18, 19, position 11 stands for 18. A device with fewer numbers than `values`
  // gets all it has.
  const std::vector<int> picked = Subset(random, static_cast<int>(device.numbers.size()), values);
  for (std::size_t i = 0; i < picked.size(); ++i) {
    // The opener is a format that takes the spot number and is repeated when a line is full;
    // `entry` takes a number and a percentage.
    if (i % static_cast<std::size_t>(per_line) == 0) text.Add(opener, spot);
    text.Add(entry, device.numbers[static_cast<std::size_t>(picked[i] - 1)], random.Percent());
  }
}

// Two spots in three get no references. The others always get COL, so the opener never stands
// alone on its line.
void AddReferences(Text& text, Random& random, const char* opener, int spot) {
  if (!random.OneIn(3)) return;
  text.Add(opener, spot);
  if (random.OneIn(2)) text.Add("POS<%02d  ", 1 + random.Below(40));
  if (random.OneIn(2)) text.Add("GOB<%02d  ", 1 + random.Below(40));
  text.Add("COL<%02d  ", 1 + random.Below(40));
}

void AddLevels(Text& text, Random& random, const std::vector<int>& numbers, const char* opener, int per_line,
               const char* entry) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Here the opener is plain text, unlike the one in AddSpotValues, and goes through %s. An
    // empty list writes nothing, not even the opener.
    if (i % static_cast<std::size_t>(per_line) == 0) text.Add("%s", opener);
    text.Add(entry, numbers[i], random.Percent());
  }
}

// --- Quill dialect ------------------------------------------------------------

struct QuillRig {
  // Channels, scrollers and dimmers have no default; main must set them before the rig is used.
  int channels;
  int scrollers;
  int spots = 96;
  int dimmers;
  std::vector<Device> devices{{16, Range(1, 19)}, {33, Range(1, 10, {18, 19})}, {50, Range(1, 4)}};
  // Spots count from 1 and take the devices in turn: spot 1 is type 16, spot 2 type 33, spot 3
  // type 50, spot 4 type 16 again. QuillDeviceFile repeats this rule for the device file.
  const Device& DeviceOf(int spot) const { return devices[static_cast<std::size_t>(spot - 1) % devices.size()]; }
};

void AddQuillSpots(Text& text, Random& random, const QuillRig& rig, int count, bool references) {
  for (int spot : Subset(random, rig.spots, count)) {
    const Device& device = rig.DeviceOf(spot);
    // At most 8 values against 10 to a line, so each spot fills a single line.
    AddSpotValues(text, random, "\n$$SPOT %02d  ", spot, device, 1 + random.Below(8), 10, "%02d@%02d ");
    if (references) AddReferences(text, random, "\n$$SPOT %02d  ", spot);
  }
}

std::string QuillText(Random& random, int cues, const QuillRig& rig) {
  Text text;
  text.Add("MANUFACTURER\t KARDENTIS\nCONSOLE\t QUILL\n$DISKVER\t 60\n$PLAYTEXT\t A generated show\n");
  text.Add("SET CHANNELS   %d\nSET DIMMERS    %d\nSET $SPOTS     %d\nSET $SPOTS_L   %d\n", rig.channels,
           rig.dimmers, rig.spots, rig.spots);
  text.Add("SET $SCROLLERS %d\nSET $FRAMES    12\nSET $INPUT     %d\n", rig.scrollers, 16);
  for (int s = 0; s < rig.spots; ++s) {
    if (s % 10 == 0) text.Add("\n$PATCHXY       ");
    text.Add("%d<%d ", s + 1, 1 + s % 3);
  }
  // Channels take dimmers 1 to `channels` and scrollers the ones after them, so the two patches
  // never share a dimmer and together use up rig.dimmers.
  for (int d = 0; d < rig.channels; ++d) {
    if (d % 5 == 0) text.Add("\nPATCH          1  ");
    text.Add("%d<%d@100 ", d + 1, d + 1);
  }
  for (int r = 0; r < rig.scrollers; ++r) {
    if (r % 5 == 0) text.Add("\n$PATCHSCRL     1  ");
    text.Add("%d<%d@100 ", r + 1, rig.channels + r + 1);
  }
  for (int r = 0; r < rig.scrollers; ++r) {
    if (r % 10 == 0) text.Add("\n$SCRL2CHAN     ");
    text.Add("%d<%d ", r + 1, r + 1);
  }
  for (int i = 0; i < 16; ++i) {
    if (i % 10 == 0) text.Add("\n$INP2CHAN      ");
    text.Add("%d<%d ", i + 1, i + 1);
  }
  text.Add("\n");
  for (const Device& device : rig.devices) {
    for (std::size_t i = 0; i < device.numbers.size(); ++i) {
      if (i % 11 == 0) text.Add("\n$DEVICEDEF\t %02d  ", device.type);
      text.Add("%02d<%02d ", device.numbers[i], device.numbers[i]);
    }
  }
  text.Add("\n");
  for (int s = 1; s <= rig.spots; ++s) {
    if ((s - 1) % 5 == 0) text.Add("\n$PATCHSPOT\t");
    // The address 300 + s and the type must agree with what QuillDeviceFile writes for the same
    // spot.
    text.Add("%d=%d<%d/%d ", s, rig.DeviceOf(s).type, 300 + s, 1);
  }
  text.Add("\n");

  for (int k = 0; k < cues; ++k) {
    text.Add("\n$QLIST\t%02d\nCUE   \t%s", CueList(k), CueNumber(k).c_str());
    AddLevels(text, random, Subset(random, rig.channels, 40 + random.Below(120)), "\nCHAN     ", 9, "%02d@%02d ");
    // A rig of 1024 channels has no scrollers; the test then skips the draw as well.
    if (rig.scrollers > 0 && random.OneIn(4))
      AddLevels(text, random, Subset(random, rig.scrollers, 1 + random.Below(4)), "\n$$SCROLLER ", 9, "%02d@%02d ");
    AddQuillSpots(text, random, rig, random.Below(10), true);
    if (k % 10 == 3) {
      // The bound is drawn again before each part: part 1 always comes, part 2 follows in three
      // cases of four, part 3 then in two of four and part 4 in one of four. There is never a part
      // 5.
      for (int part = 1; part <= 1 + random.Below(4); ++part) {
        text.Add("\nPART  %d", part);
        AddLevels(text, random, Subset(random, rig.channels, 1 + random.Below(20)), "\nCHAN     ", 9, "%02d@%02d ");
        AddQuillSpots(text, random, rig, random.Below(3), false);
        text.Add("\n$$PTIME    %s  ,  %s ", Tenths(random.ShortTimeTenths()).c_str(),
                 Tenths(random.ShortTimeTenths()).c_str());
      }
    }
    // Openers begin with a line break and leave their line open, while the lines from here on end
    // with one, so this closes the last level or spot line.
    text.Add("\n");
    if (k % 5 == 0) text.Add("TEXT    Cue %d: scene %d, the lights change\n", k + 1, k / 7 + 1);
    text.Add("UP      %s , %s\n", Tenths(random.ShortTimeTenths()).c_str(), Tenths(random.Below(30)).c_str());
    text.Add("DOWN    %s , %s\n", Tenths(random.ShortTimeTenths()).c_str(), Tenths(random.Below(30)).c_str());
    text.Add("$$DELAY %s\n$$LOOP  0.0 , H0\nLINK    0.0\n", Tenths(random.Below(20)).c_str());
  }
  static const char* const kLibraryOpeners[] = {"\n$LIB_P  %s", "\n$LIB_G  %s", "\n$LIB_C  %s"};
  // The 3 gives even a show of one cue an entry of each kind. Kinds alternate and share a number:
  // entries 0, 1 and 2 are all 0.1, and entry 3 starts again with the first kind at 0.2.
  for (int entry = 0; entry < cues / 20 + 3; ++entry) {
    text.Add(kLibraryOpeners[entry % 3], Tenths(entry / 3 + 1).c_str());
    text.Add("\nTEXT    Palette %d", entry + 1);
    AddQuillSpots(text, random, rig, 1 + random.Below(12), false);
  }
  text.Add("\n\nENDDATA\n");
  return text.str();
}

ustconv::testing::quill_fixture::Bytes QuillDeviceFile(const QuillRig& rig) {
  namespace fixture = ustconv::testing::quill_fixture;
  // Indexed by the devices' numbers, so a number in QuillRig must not exceed 19.
  static constexpr int kFunctionOfSlot[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B,
                                              0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x09, 0x0A};
  std::vector<fixture::DeviceRecord> records;
  for (const Device& device : rig.devices) {
    fixture::DeviceRecord record;
    record.type_byte = static_cast<std::uint8_t>(device.type);
    // The record runs the other way from the text: it is indexed by function and holds the slot.
    for (int slot : device.numbers) record.attribute_of_function[kFunctionOfSlot[slot]] = static_cast<std::uint8_t>(slot);
    records.push_back(record);
  }
  std::vector<std::uint8_t> spot_device;
  std::vector<std::uint16_t> spot_patch;
  for (int s = 1; s <= rig.spots; ++s) {
    // An index from 0 into `records`, which therefore must keep the order of rig.devices.
    spot_device.push_back(static_cast<std::uint8_t>((s - 1) % rig.devices.size()));
    spot_patch.push_back(static_cast<std::uint16_t>(300 + s));
  }
  return fixture::DeviceFile(records, spot_device, spot_patch);
}

// --- R8 dialect ---------------------------------------------------------------

struct R8Rig {
  int channels;
  int scrollers = 24;
  int per_class = 32;  // small, medium, large and extended spots alike
  // The 4 is the number of entries in `devices`; a class added to one must be added to the other,
  // or DeviceOf would miss the list.
  int spots() const { return 4 * per_class; }
  // Small spots have sections 1 to 4, medium 1 to 10, large 1 to 20, extended
  // 1 to 31; all have the 16-bit sections 21 and 22.
  std::vector<Device> devices{{1, Range(1, 4, {21, 22})},
                              {12, Range(1, 10, {21, 22})},
                              {20, Range(1, 22)},
                              {30, Range(1, 22, Range(24, 31))}};
  // Spots lie in blocks by class, not in turn as on the Quill: spots 1 to 32 use the first device,
  // and spot 33 gives 32 / 32 = 1, the second.
  const Device& DeviceOf(int spot) const { return devices[static_cast<std::size_t>((spot - 1) / per_class)]; }
};

void AddR8Spots(Text& text, Random& random, const R8Rig& rig, int count, bool references) {
  for (int spot : Subset(random, rig.spots(), count)) {
    // With 8 entries to a line, a spot of 9 or 10 values runs on to a second $$SPOT line that
    // repeats its number.
    AddSpotValues(text, random, "\n  $$SPOT  %02d ", spot, rig.DeviceOf(spot), 1 + random.Below(10), 8, "%02d@%03d  ");
    if (references) AddReferences(text, random, "\n  $$SPOT  %02d  ", spot);
  }
}

std::string R8Text(Random& random, int cues, const R8Rig& rig) {
  Text text;
  const int dimmers = rig.channels + rig.scrollers;
  text.Add("MANUFACTURER\tKARDENTIS\nCONSOLE\tHALCYONR8\nSET CHANNELS   %d\nSET DIMMERS    %d\n", rig.channels,
           dimmers);
  text.Add("SET $SPOTS     %d\nSET $SPOTS_S   %d\nSET $SPOTS_M   %d\nSET $SPOTS_L   %d\nSET $SPOTS_E   %d\n",
           rig.spots(), rig.per_class, rig.per_class, rig.per_class, rig.per_class);
  text.Add("SET $INPUT     0\nSET $SCROLLERS %d\nSET $FRAMES    12", rig.scrollers);
  for (int d = 0; d < rig.channels; ++d) {
    if (d % 4 == 0) text.Add("\nPATCH 1       ");
    text.Add(" %04d<%04d@%d", d + 1, d + 1, 100);
  }
  text.Add("\n");
  for (int r = 0; r < rig.scrollers; ++r) {
    if (r % 4 == 0) text.Add("\n$PATCHSCRLR 1 ");
    text.Add(" %04d<%04d", r + 1, rig.channels + r + 1);
  }
  for (int r = 0; r < rig.scrollers; ++r) {
    if (r % 4 == 0) text.Add("\n$SCRL2CHAN  ");
    text.Add(" %04d<%04d", r + 1, r + 1);
  }
  text.Add("\n");
  for (int s = 0; s < rig.spots(); ++s) {
    if (s % 8 == 0) text.Add("\n$PATCHXY       ");
    text.Add("%03d<%02d ", s + 1, 1 + s % 3);
  }
  text.Add("\n");
  for (const Device& device : rig.devices) {
    for (std::size_t i = 0; i < device.numbers.size(); ++i) {
      if (i % 7 == 0) text.Add("\n$DEVICEDEF     %03d  ", device.type);
      text.Add("%02d<%02d ", device.numbers[i], device.numbers[i]);
    }
  }
  text.Add("\n");
  for (int s = 1; s <= rig.spots(); ++s) {
    if ((s - 1) % 4 == 0) text.Add("\n$PATCHSPOT    ");
    text.Add("%03d=%03d<%02d/%d ", s, rig.DeviceOf(s).type, 200 + s, 1);
  }
  text.Add("\n");

  for (int k = 0; k < cues; ++k) {
    text.Add("\n\n$QLIST   %d\nCUE        %s\n", CueList(k), CueNumber(k).c_str());
    if (k % 5 == 0) text.Add("  TEXT       Cue %d: scene %d, the lights change\n", k + 1, k / 7 + 1);
    text.Add("  UP         %s , %s\n", Tenths(random.ShortTimeTenths()).c_str(), Tenths(random.Below(30)).c_str());
    text.Add("  DOWN       %s , %s\n", Tenths(random.ShortTimeTenths()).c_str(), Tenths(random.Below(30)).c_str());
    text.Add("  LINK       0.0\n  $$DELAY    %s\n  $$LOOP     0.0 , H0\n", Tenths(random.Below(20)).c_str());
    AddLevels(text, random, Subset(random, rig.channels, 40 + random.Below(120)), "\n  CHAN      ", 5, " %04d@%03d");
    if (random.OneIn(4))
      AddLevels(text, random, Subset(random, rig.scrollers, 1 + random.Below(4)), "\n  $$SCROLLER      ", 5,
                " %04d@%03d");
    AddR8Spots(text, random, rig, random.Below(10), true);
    if (k % 10 == 3) {
      for (int part = 1; part <= 1 + random.Below(4); ++part) {
        // The part's times come before its levels here; the Quill text puts them after.
        text.Add("\n  PART %d\n  $$PTIME    %s   %s", part, Tenths(random.ShortTimeTenths()).c_str(),
                 Tenths(random.ShortTimeTenths()).c_str());
        AddLevels(text, random, Subset(random, rig.channels, 1 + random.Below(20)), "\n  CHAN      ", 5,
                  " %04d@%03d");
        AddR8Spots(text, random, rig, random.Below(3), false);
      }
    }
  }
  static const char* const kLibraryOpeners[] = {"\n\n$LIB_P  %s", "\n\n$LIB_G  %s", "\n\n$LIB_C  %s"};
  for (int entry = 0; entry < cues / 20 + 3; ++entry) {
    text.Add(kLibraryOpeners[entry % 3], Tenths(entry / 3 + 1).c_str());
    AddR8Spots(text, random, rig, 1 + random.Below(12), false);
    text.Add("\n");
  }
  text.Add("\n\nENDDATA");
  return text.str();
}

// Show text as it lies on disk: every line break CR LF.
void WriteText(const std::string& path, const std::string& text) {
  std::string bytes;
  // Leaves room for one line break in 16 characters; a text with more only makes the string grow.
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  // Binary mode, so that no host adds a second CR to those placed above.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here too, since its stream is already in a failed
  // state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: make_big_show quill|r8 CUES OUT_BASE [CHANNELS [SEED]]\n");
    return 2;
  }
  const std::string dialect = argv[1];
  const int cues = std::atoi(argv[2]);
  const std::string base = argv[3];
  const int channels = argc > 4 ? std::atoi(argv[4]) : 1000;
  const std::uint64_t seed = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
  // Text that is not a number reads as 0 from atoi and is turned away here as out of range. A seed
  // that is not a number is accepted as 0.
  if ((dialect != "quill" && dialect != "r8") || cues < 1 || cues > 10000 || channels < 1 || channels > 1024) {
    std::fprintf(stderr, "make_big_show: quill or r8, 1 to 10000 cues, 1 to 1024 channels\n");
    return 2;
  }
  try {
    // One generator serves the whole show, so the order of the calls below is part of what a seed
    // stands for.
    Random random(seed);
    if (dialect == "quill") {
      QuillRig rig;
      rig.channels = channels;
      // 1000 channels leave 24 scrollers, 1010 leave 14 and 1024 none.
      rig.scrollers = channels <= 1000 ? 24 : 1024 - channels;  // channels and scrollers share 1024 levels
      rig.dimmers = channels + rig.scrollers;
      WriteText(base + ".ust", QuillText(random, cues, rig));
      ustconv::testing::quill_fixture::WriteBytes(base + ".MIX", QuillDeviceFile(rig));
    } else {
      R8Rig rig;
      rig.channels = channels;
      const std::string text = R8Text(random, cues, rig);
      WriteText(base + ".ust", text);
      namespace r8 = ustconv::r8;
      // The device file is derived from the text itself, so the two agree without a second
      // description of the rig. It takes the text with bare LF; WriteText adds the CRs to a copy.
      r8::fixture::WriteBytes(base + ".MIX", r8::fixture::MixFileBytes(r8::testing::MixFromShowText(text)));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_big_show: %s\n", error.what());
    return 1;
  }
  return 0;
}
