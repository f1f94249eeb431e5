/*
 * Turns a show model into text, either a table with one line per cue, the state of a single cue,
 * or JSON, and finds a cue by its number. The text functions append to one string handed down by
 * reference. The JSON side does the same through JsonObject and JsonMembers, which write
 * separators and braces as they go, so a nested object has to close before its parent gets the
 * next member. ShowJsonPieces writes the head, then the cue lists, which may add strings built on
 * other threads, then the tail into whichever string is last by then. The pieces joined in order
 * are the document.
 */
#include "show/show_listing.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "show/show_values.h"
#include "showtext/formatting.h"
#include "showtext/json.h"

namespace ustconv::show {

namespace {

// `text` padded with blanks to `width`, then one blank.
void AppendColumn(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // The test comes before the subtraction because both sizes are unsigned: a text longer than
  // `width` would wrap round to a huge count. Such a text is written whole and shifts the rest of
  // its row, and the blank that follows still keeps it apart from the next column.
  out.append(text.size() < width ? width - text.size() : 0, ' ');
  out += ' ';
}

// The view returned points either at a literal or at the caller's own text, so it is good for as
// long as `number` is.
std::string_view OrNone(std::string_view number) { return IsNoCue(number) ? std::string_view("-") : number; }

std::string_view LibraryKindName(LibraryKind kind) {
  switch (kind) {
    case LibraryKind::kPosition:
      return "position";
    case LibraryKind::kGobo:
      return "gobo";
    case LibraryKind::kColour:
      return "colour";
  }
  // Reached by a kind that has no case above, which is then named as a position.
  return "position";
}

void AppendLevels(std::string& out, const std::vector<NumberedLevel>& levels) {
  for (const NumberedLevel& item : levels) {
    out += ' ';
    AppendDecimal(out, item.number);
    out += '@';
    AppendLevel(out, item.level);
  }
}

void AppendSpots(std::string& out, const std::vector<SpotValues>& spots, std::string_view indent) {
  SpotValues scratch;
  for (const SpotValues& given : spots) {
    // `spot` refers either to `given` or to `scratch`, which the next round may overwrite, so it
    // must not be kept beyond this round. Sharing one scratch across the loop lets its memory be
    // used again.
    const SpotValues& spot = ValuesInRisingOrder(given, scratch);
    out += indent;
    out += "spot ";
    AppendDecimal(out, spot.spot);
    out += ':';
    for (const NumberedLevel& attribute : spot.attributes) {
      out += " attribute ";
      AppendDecimal(out, attribute.number);
      out += '@';
      AppendLevel(out, attribute.level);
    }
    const PaletteReferences& palettes = spot.palettes;
    // A palette reference of 0 means none is set and is left out here, whereas the JSON writes all
    // three with their zeros.
    if (palettes.position != 0) (out += " position ") += std::to_string(palettes.position);
    if (palettes.gobo != 0) (out += " gobo ") += std::to_string(palettes.gobo);
    if (palettes.colour != 0) (out += " colour ") += std::to_string(palettes.colour);
    out += '\n';
  }
}

// JSON ------------------------------------------------------------------

std::string& OpenedObject(std::string& out) {
  out += '{';
  return out;
}

// [item, item, ...], each item as `append_item` writes it.
template <typename Item, typename AppendItem>
void AppendJsonArray(std::string& out, const std::vector<Item>& items, AppendItem&& append_item) {
  out += '[';
  // `append_item` gets the item but not the text, so it has to write to the same string as `out`
  // itself; the callers capture it for that.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    append_item(items[i]);
  }
  out += ']';
}

void AppendTiming(JsonMembers& members, std::string_view key, const Timing& timing) {
  // The object writes into the parent's text and closes itself at the end of the function, so the
  // parent can go on with its next member straight after the call.
  JsonObject object(members.Key(key));
  object.Seconds("time", timing.time);
  object.Seconds("delay", timing.delay);
}

// "channels": {"1": 100, ...} and, when any level was written as a byte,
// "channel_bytes": {"7": 255, ...} beside it.
void AppendLevelObjects(JsonMembers& members, std::string_view key, std::string_view bytes_key,
                        const std::vector<NumberedLevel>& levels) {
  // Filled in during the first pass, so that the second object is written just for lists that hold
  // a byte. Channel 7 at byte 127 gives "7": 49.8 in the first object and "7": 127 in the second.
  // A number that occurs twice would give the same key twice, so the list should hold each number
  // once.
  bool any_byte = false;
  {
    // The inner scope closes this object before the second key is written; without it that key
    // would land inside the first object.
    JsonObject object(members.Key(key));
    for (const NumberedLevel& item : levels) {
      AppendJsonPercent(object.NumberKey(item.number), item.level);
      any_byte = any_byte || item.level.is_byte;
    }
  }
  if (!any_byte) return;
  JsonObject bytes(members.Key(bytes_key));
  for (const NumberedLevel& item : levels) {
    if (item.level.is_byte) AppendDecimal(bytes.NumberKey(item.number), item.level.value);
  }
}

void AppendNumberArray(JsonMembers& members, std::string_view key, const std::vector<unsigned>& numbers) {
  std::string& out = members.Key(key);
  AppendJsonArray(out, numbers, [&](unsigned number) { AppendDecimal(out, number); });
}

void AppendJsonSpots(JsonMembers& members, const std::vector<SpotValues>& spots) {
  std::string& out = members.Key("spots");
  SpotValues scratch;
  AppendJsonArray(out, spots, [&](const SpotValues& given) {
    // The sorted view matters here because attribute numbers become keys: an attribute set twice
    // would otherwise appear twice in one object.
    const SpotValues& spot = ValuesInRisingOrder(given, scratch);
    JsonObject object(out);
    object.Number("spot", spot.spot);
    AppendLevelObjects(object, "attributes", "attribute_bytes", spot.attributes);
    // Declared after `object`, so it is destroyed first and its brace comes before the one that
    // ends the spot.
    JsonObject palettes(object.Key("palettes"));
    palettes.Number("position", spot.palettes.position);
    palettes.Number("gobo", spot.palettes.gobo);
    palettes.Number("colour", spot.palettes.colour);
  });
}

void AppendJsonPart(std::string& out, const Part& part) {
  JsonObject object(out);
  object.Number("number", part.number);
  object.Seconds("time", part.timing.time);
  object.Seconds("delay", part.timing.delay);
  AppendNumberArray(object, "channels", part.channels);
  AppendNumberArray(object, "scrollers", part.scrollers);
  // Key returns the very string that `out` names, so the array's brackets and the items written by
  // the lambda end up in one text.
  AppendJsonArray(object.Key("spot_values"), part.spot_values, [&](const SpotAttribute& value) {
    JsonObject member(out);
    member.Number("spot", value.spot);
    member.Number("attribute", value.attribute);
  });
}

void AppendJsonCue(std::string& out, const Cue& cue) {
  JsonObject object(out);
  object.String("number", cue.number);
  object.String("label", cue.label);
  AppendTiming(object, "up", cue.up);
  AppendTiming(object, "down", cue.down);
  object.Seconds("extra_delay", cue.extra_delay);
  object.String("link", cue.link);
  {
    // The braces around this end the loop object before the cue's next key.
    JsonObject loop(object.Key("loop"));
    loop.String("cue", cue.loop_cue);
    loop.Number("count", cue.loop_count);
  }
  AppendLevelObjects(object, "channels", "channel_bytes", cue.channels);
  AppendLevelObjects(object, "scrollers", "scroller_bytes", cue.scrollers);
  AppendJsonSpots(object, cue.spots);
  AppendJsonArray(object.Key("parts"), cue.parts, [&](const Part& part) { AppendJsonPart(out, part); });
}

// About the length of the JSON of cues first to last, for the room of the text.
std::size_t JsonSizeOf(const std::vector<Cue>& cues, std::size_t first, std::size_t last) {
  // Only an estimate for reserve: the fixed amounts stand for keys and punctuation, the products
  // for the lists. A wrong guess costs a reallocation or some spare room, not a wrong text.
  std::size_t size = 0;
  for (std::size_t j = first; j < last; ++j) {
    const Cue& cue = cues[j];
    size += 400 + cue.label.size() + 14 * (cue.channels.size() + cue.scrollers.size());
    for (const SpotValues& spot : cue.spots) size += 100 + 12 * spot.attributes.size();
    for (const Part& part : cue.parts) size += 120 + 6 * (part.channels.size() + part.scrollers.size()) + 30 * part.spot_values.size();
  }
  return size;
}

void AppendJsonCueRange(std::string& out, const std::vector<Cue>& cues, std::size_t first, std::size_t last) {
  for (std::size_t j = first; j < last; ++j) {
    // The test is on the index in the whole list, not in the range, so a range that starts later
    // begins with its own comma and the pieces can be joined as they are.
    if (j != 0) out += ",";
    out += "\n  ";
    AppendJsonCue(out, cues[j]);
  }
}

// The cues of a long list are written in pieces on several threads.
constexpr std::size_t kCuesPerPiece = 1000;

// Appends the cues' JSON to the last of `pieces`, or as pieces of their own
// after it when the list is long.
void AppendJsonCues(std::vector<std::string>& pieces_out, const std::vector<Cue>& cues) {
  // This reference is lost as soon as `pieces_out` grows, so everything meant for this string has
  // to be written before the first push_back below.
  std::string& out = pieces_out.back();
  // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
  // thread and stops at 8.
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  // 999 cues give 999 / 1000 + 1 = 1 piece and stay on this thread; 1000 cues give 2 where there
  // are threads for them. An empty list gives 1 as well, so the division by `pieces` below is
  // reached only with 2 or more.
  const std::size_t pieces = std::min(threads, cues.size() / kCuesPerPiece + 1);
  if (pieces == 1) {
    AppendJsonCueRange(out, cues, 0, cues.size());
    return;
  }
  std::vector<std::future<std::string>> later;
  // Rounded up so that the steps cover the whole list: 2500 cues in 3 pieces give (2500 + 2) / 3 =
  // 834, with ranges starting at 0, 834 and 1668 and the last one holding 832.
  const std::size_t step = (cues.size() + pieces - 1) / pieces;
  // Starts at the second range, since the first is written by this thread straight into `out`
  // while the others run.
  for (std::size_t first = step; first < cues.size(); first += step) {
    // The threads read `cues` by reference and write only to their own string, so the list must
    // not change until every future has been collected.
    later.push_back(std::async(std::launch::async, [&cues, first, step] {
      const std::size_t last = std::min(cues.size(), first + step);
      std::string piece;
      piece.reserve(JsonSizeOf(cues, first, last));
      AppendJsonCueRange(piece, cues, first, last);
      return piece;
    }));
  }
  out.reserve(out.size() + JsonSizeOf(cues, 0, std::min(cues.size(), step)));
  AppendJsonCueRange(out, cues, 0, std::min(cues.size(), step));
  // Taken in the order the ranges were started, whichever finishes first, which keeps the cues in
  // order. get waits for its piece and passes on an exception thrown while writing it.
  for (std::future<std::string>& piece : later) pieces_out.push_back(piece.get());
  // What follows goes into a piece of its own.
  pieces_out.emplace_back();
}

void AppendOptional(std::string& out, const std::optional<unsigned>& value) {
  if (value) {
    AppendDecimal(out, *value);
  } else {
    out += "null";
  }
}

// "key": [{"first_key": a, "second_key": b}, ...]
void AppendPairs(JsonMembers& members, std::string_view key, const std::vector<NumberPair>& pairs,
                 std::string_view first, std::string_view second) {
  std::string& out = members.Key(key);
  AppendJsonArray(out, pairs, [&](const NumberPair& pair) {
    JsonObject object(out);
    object.Number(first, pair.first);
    object.Number(second, pair.second);
  });
}

void AppendPatch(JsonMembers& members, std::string_view key, const std::vector<PatchEntry>& patch,
                 std::string_view channel_key) {
  std::string& out = members.Key(key);
  AppendJsonArray(out, patch, [&](const PatchEntry& entry) {
    JsonObject object(out);
    object.Number(channel_key, entry.channel);
    object.Number("dimmer", entry.dimmer);
    AppendJsonPercent(object.Key("level"), entry.level);
    // The percentage is rounded to two decimals, so the byte is given beside it for readers that
    // need the exact value.
    if (entry.level.is_byte) object.Number("level_byte", entry.level.value);
  });
}

// The show's facts and counts.
void AppendJsonHead(JsonMembers& members, const Show& show) {
  members.String("family", show.family);
  members.Bool("from_show_file", show.from_show_file);
  members.String("manufacturer", show.manufacturer);
  members.String("console", show.console);
  AppendOptional(members.Key("show_number"), show.show_number);
  AppendOptional(members.Key("disk_version"), show.disk_version);
  const std::pair<std::string_view, unsigned> counts[] = {{"channels", show.channels}, {"dimmers", show.dimmers},
                                                          {"scrollers", show.scrollers}, {"frames", show.frames},
                                                          {"spots", show.spots},       {"inputs", show.inputs}};
  // These members lie directly in the show's object; the "counts" array after them holds the
  // header's own keyword and value pairs in the order they are stored.
  for (const auto& [key, value] : counts) members.Number(key, value);
  std::string& out = members.Key("counts");
  AppendJsonArray(out, show.counts, [&](const HeaderCount& count) {
    JsonObject object(out);
    object.String("keyword", count.keyword);
    object.Number("value", count.value);
  });
}

// The patch, the scroller and input patch, the devices and the spot patch.
void AppendJsonRig(JsonMembers& members, const Show& show) {
  AppendPatch(members, "patch", show.patch, "channel");
  AppendPatch(members, "scroller_patch", show.scroller_patch, "scroller");
  AppendPairs(members, "scroller_to_channel", show.scroller_to_channel, "scroller", "channel");
  AppendPairs(members, "input_to_channel", show.input_to_channel, "input", "channel");
  AppendPairs(members, "spot_xy", show.spot_xy, "spot", "setting");
  std::string& out = members.Key("devices");
  AppendJsonArray(out, show.devices, [&](const Device& device) {
    JsonObject object(out);
    object.Number("type", device.type);
    AppendPairs(object, "slots", device.slots, "slot", "parameter");
  });
  AppendJsonArray(members.Key("spot_patch"), show.spot_patch, [&](const SpotPatchEntry& entry) {
    JsonObject object(out);
    object.Number("spot", entry.spot);
    object.Number("device", entry.device);
    object.Number("dimmer", entry.dimmer);
    object.Number("line", entry.line);
  });
}

// "cue_lists": [{"number": 1, "cues": [...]}, ...]; the cues of a long list
// go into pieces of their own, and what follows into the last.
void AppendJsonCueLists(std::vector<std::string>& pieces, const std::vector<CueList>& lists) {
  // `pieces.back()` is asked for anew at each step, because AppendJsonCues may add strings and
  // move the existing ones. That is also why the braces are written by hand: a JsonObject would
  // hold on to one string and close itself there, not in the last.
  pieces.back() += '[';
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (i != 0) pieces.back() += ", ";
    pieces.back() += "{\"number\": ";
    AppendDecimal(pieces.back(), lists[i].number);
    pieces.back() += ", \"cues\": [";
    AppendJsonCues(pieces, lists[i].cues);
    // After a long list this goes into the empty string that AppendJsonCues added at the end.
    pieces.back() += "]}";
  }
  pieces.back() += ']';
}

// The libraries and the play text.
void AppendJsonTail(JsonMembers& members, const Show& show) {
  std::string& out = members.Key("libraries");
  AppendJsonArray(out, show.libraries, [&](const LibraryEntry& entry) {
    JsonObject object(out);
    // The kind names are fixed plain words, so they are quoted here without a pass through
    // AppendJsonString.
    object.Key("kind") += '"';
    out += LibraryKindName(entry.kind);
    out += '"';
    object.String("number", entry.number);
    object.String("label", entry.label);
    AppendJsonSpots(object, entry.spots);
  });
  members.String("play_text", show.play_text);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  // Most of the work is saved for text that needs no escapes: it is copied as it stands between
  // quotes. One control character, quote, backslash or byte from 0x7F up sends the whole text
  // through JsonString.
  bool plain = true;
  for (char c : text) {
    // A plain char may be signed, in which case bytes above 127 would compare as negative numbers.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (!plain) {
    out += JsonString(text);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void AppendJsonPercent(std::string& out, Level level) {
  if (!level.is_byte) {
    AppendDecimal(out, level.value);
    return;
  }
  // byte * 100 / 255 to two decimals, rounded half up.
  const unsigned hundredths = (level.value * 20000u + 255u) / 510u;
  // Byte 127 gives (2540000 + 255) / 510 = 4980 hundredths, written as 49.8; byte 255 gives 10000,
  // written as 100 without a point.
  AppendDecimal(out, hundredths / 100);
  if (hundredths % 100 != 0) {
    out += '.';
    out += static_cast<char>('0' + hundredths % 100 / 10);
    // A zero in the second decimal is dropped, while 39 hundredths (byte 1) keep both digits and
    // give 0.39.
    if (hundredths % 10 != 0) out += static_cast<char>('0' + hundredths % 10);
  }
}

std::string FormName(const Show& show) {
  std::string name = show.family == "USITT" ? "USITT" : show.family;
  // The source decides first: a show file is a "show" in any family, and only text is told apart
  // into "text" for USITT and "show text" for the rest.
  name += show.from_show_file ? " show" : show.family == "USITT" ? " text" : " show text";
  return name;
}

namespace {

// The listing's head line: the form, console and show number, the counts.
void AppendListingHead(std::string& out, const Show& show) {
  out += FormName(show);
  if (!show.console.empty()) (out += ", console ") += show.console;
  if (show.show_number) {
    out += ", show ";
    // The show number is held in tenths and its whole part is padded to three digits: 123 is
    // written 012.3 and 5 is written 000.5. From 1000 on, no zeros are added.
    const unsigned whole = *show.show_number / 10;
    if (whole < 100) out += whole < 10 ? "00" : "0";
    AppendDecimal(out, whole);
    out += '.';
    AppendDecimal(out, *show.show_number % 10);
  }
  out += ": ";
  AppendDecimal(out, show.channels);
  out += " channels, ";
  AppendDecimal(out, show.dimmers);
  out += " dimmers, ";
  AppendDecimal(out, show.scrollers);
  out += " scrollers, ";
  AppendDecimal(out, show.spots);
  out += " spots; ";
  // The counts are those of the whole show, also when CueListing goes on to print a single list.
  AppendDecimal(out, show.cue_count());
  out += show.cue_count() == 1 ? " cue in " : " cues in ";
  AppendDecimal(out, show.cue_lists.size());
  out += show.cue_lists.size() == 1 ? " cue list\n" : " cue lists\n";
}

// A time and, when there is one, "/" and its delay.
void AppendTimingColumn(std::string& out, const Timing& timing) {
  // Built apart first, because the padding depends on the length of time and delay together: 905
  // and 20 give "90.5/2.0", which just fills the 8 characters.
  std::string field;
  AppendSeconds(field, timing.time);
  if (timing.delay != 0) (field += '/') += FormatSeconds(timing.delay);
  AppendColumn(out, field, 8);
}

void AppendListingLine(std::string& out, std::string_view list_number, const Cue& cue) {
  AppendColumn(out, list_number, 4);
  AppendColumn(out, cue.number, 8);
  AppendTimingColumn(out, cue.up);
  AppendTimingColumn(out, cue.down);
  AppendColumn(out, FormatSeconds(cue.extra_delay), 8);
  AppendColumn(out, OrNone(cue.link), 8);
  AppendColumn(out, std::to_string(cue.parts.size()), 5);
  AppendColumn(out, std::to_string(cue.channels.size()), 8);
  // The label comes last and has no width, so it can be of any length. The loop after it takes off
  // blanks at the end, which with an empty label are the padding of the columns before it.
  out += cue.label;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

void AppendPartState(std::string& out, const Part& part) {
  out += "part ";
  AppendDecimal(out, part.number);
  out += ": time ";
  AppendSeconds(out, part.timing.time);
  out += " delay ";
  AppendSeconds(out, part.timing.delay);
  if (!part.channels.empty()) {
    out += "; channels";
    for (unsigned channel : part.channels) (out += ' ') += std::to_string(channel);
  }
  if (!part.scrollers.empty()) {
    out += "; scrollers";
    for (unsigned scroller : part.scrollers) (out += ' ') += std::to_string(scroller);
  }
  if (!part.spot_values.empty()) {
    out += "; spot attributes";
    for (const SpotAttribute& item : part.spot_values) {
      ((out += ' ') += std::to_string(item.spot)) += '.';
      out += std::to_string(item.attribute);
    }
  }
  out += '\n';
}

}  // namespace

std::string CueListing(const Show& show, std::optional<unsigned> list) {
  std::string out;
  // A rough size per line to spare reallocations; longer labels simply make the string grow.
  out.reserve(64 + show.cue_count() * 64);
  AppendListingHead(out, show);
  out += "list cue     up       down     delay    link     parts channels label\n";
  for (const CueList& cue_list : show.cue_lists) {
    // A list number the show does not have is no error: the head and the column titles are then
    // all that is printed.
    if (list && cue_list.number != *list) continue;
    const std::string list_number = std::to_string(cue_list.number);
    for (const Cue& cue : cue_list.cues) AppendListingLine(out, list_number, cue);
  }
  return out;
}

std::string CueState(unsigned list, const Cue& cue) {
  std::string out;
  out += "cue ";
  out += cue.number;
  out += " (list ";
  AppendDecimal(out, list);
  out += ")";
  if (!cue.label.empty()) (out += ": ") += cue.label;
  out += "\nup ";
  AppendSeconds(out, cue.up.time);
  out += " delay ";
  AppendSeconds(out, cue.up.delay);
  out += ", down ";
  AppendSeconds(out, cue.down.time);
  out += " delay ";
  AppendSeconds(out, cue.down.delay);
  out += ", extra delay ";
  AppendSeconds(out, cue.extra_delay);
  out += "\nlink ";
  out += OrNone(cue.link);
  out += ", loop ";
  out += OrNone(cue.loop_cue);
  // The count means something only with a cue to loop to, so it is left out when the loop cue
  // shows as "-".
  if (!IsNoCue(cue.loop_cue)) (out += " x") += std::to_string(cue.loop_count);
  out += "\nchannels:";
  AppendLevels(out, cue.channels);
  out += '\n';
  // Scrollers get a line only when the cue sets some, whereas the "channels:" line is written even
  // when it stays empty.
  if (!cue.scrollers.empty()) {
    out += "scrollers:";
    AppendLevels(out, cue.scrollers);
    out += '\n';
  }
  AppendSpots(out, cue.spots, "");
  for (const Part& part : cue.parts) AppendPartState(out, part);
  return out;
}

FoundCue FindCue(const Show& show, std::string_view number, std::optional<unsigned> list) {
  // Both sides are brought to the canonical form, so a search for "012" finds a cue stored as
  // "12.0". Text that is no number must match letter for letter.
  const std::string wanted = CanonicalNumber(number);
  for (const CueList& cue_list : show.cue_lists) {
    if (list && cue_list.number != *list) continue;
    for (const Cue& cue : cue_list.cues) {
      // The pointer leads into `show` itself, so it holds only while the show lives and its cue
      // lists stay unchanged. With a number that occurs twice, the first one in list order wins.
      if (CanonicalNumber(cue.number) == wanted) return FoundCue{cue_list.number, &cue};
    }
  }
  // Nothing found shows as a null `cue`; callers must test that, not `list`.
  return {};
}

std::string ShowJson(const Show& show) {
  std::string whole;
  for (const std::string& piece : ShowJsonPieces(show)) whole += piece;
  return whole;
}

std::vector<std::string> ShowJsonPieces(const Show& show) {
  std::vector<std::string> pieces(1);
  pieces.back().reserve(4096 + 64 * show.patch.size());
  pieces.back() += '{';
  {
    // The scope ends the use of this object before the cue lists are written, since it refers to a
    // string that may move when `pieces` grows.
    JsonMembers members(pieces.back());
    AppendJsonHead(members, show);
    AppendJsonRig(members, show);
    // Writes the key alone; its value is the array that AppendJsonCueLists appends next.
    members.Key("cue_lists");
  }
  AppendJsonCueLists(pieces, show.cue_lists);
  // A fresh writer on the string that is last now. `false` makes its first member start with a
  // comma, as members already stand before it.
  JsonMembers members(pieces.back(), false);
  AppendJsonTail(members, show);
  pieces.back() += "}\n";
  return pieces;
}

JsonMembers::JsonMembers(std::string& out, bool first) : out_(out), first_(first) {}

std::string& JsonMembers::Key(std::string_view key) {
  using namespace std::string_view_literals;
  if (!first_) out_ += ", "sv;
  first_ = false;
  out_ += '"';
  // Keys are written without escapes, so they must not hold quotes, backslashes or control
  // characters.
  out_ += key;
  out_ += "\": "sv;
  return out_;
}

std::string& JsonMembers::NumberKey(unsigned number) {
  // ", \"4294967295\": " at the most, put together before it is appended.
  char key[24];
  // The longest text takes 2 + 1 + 10 + 3 = 16 characters with a 32-bit number, which fits the 24
  // of the buffer.
  char* end = key;
  if (!first_) {
    *end++ = ',';
    *end++ = ' ';
  }
  first_ = false;
  *end++ = '"';
  end = PutDecimal(end, number);
  for (char c : {'"', ':', ' '}) *end++ = c;
  out_.append(key, end);
  return out_;
}

// Key runs first, being the argument, so separator and key are in the text before the value is
// appended. String and Seconds work the same way.
void JsonMembers::Number(std::string_view key, unsigned long long value) { AppendDecimal(Key(key), value); }

void JsonMembers::String(std::string_view key, std::string_view value) { AppendJsonString(Key(key), value); }

void JsonMembers::Bool(std::string_view key, bool value) { Key(key) += value ? "true" : "false"; }

void JsonMembers::Seconds(std::string_view key, Tenths tenths) { AppendSeconds(Key(key), tenths); }

// The brace is written while the argument for the base class is made, so it stands in the text
// before any member can be added.
JsonObject::JsonObject(std::string& out) : JsonMembers(OpenedObject(out)) {}

// The string given to the constructor must therefore outlive the object and stay in its place.
JsonObject::~JsonObject() { out() += '}'; }

}  // namespace ustconv::show
