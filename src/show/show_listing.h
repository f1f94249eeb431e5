// What `ustconv show` prints of a show: one line per cue, the whole state of
// one cue, or the whole model as JSON (keys in docs/show-json.md).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/show.h"

namespace ustconv::show {

// The form a show was read from, as the listing names it: "Quill show",
// "R8 show text", "USITT text".
std::string FormName(const Show& show);

// A head line with the show's facts, then one line per cue of every cue
// list (or of `list` only): list, number, up, down, extra delay, link,
// parts, channels set, label.
std::string CueListing(const Show& show, std::optional<unsigned> list = std::nullopt);

// The full state of one cue: times, every channel level, scrollers, spots
// by attribute, parts with their times and members.
std::string CueState(unsigned list, const Cue& cue);

// The cue whose number names `number` (any writing: 12, 12.0) in `list`, or
// in the first list that has one when `list` is not given.
struct FoundCue {
  unsigned list = 0;
  const Cue* cue = nullptr;
};
FoundCue FindCue(const Show& show, std::string_view number, std::optional<unsigned> list);

// The whole model as one JSON object, ending with a line break.
std::string ShowJson(const Show& show);
// The same in pieces, one after the other (those of a long cue list are
// written on several threads), so that a long text is not copied whole.
std::vector<std::string> ShowJsonPieces(const Show& show);

// The members of a JSON object in turn: "key": value, with ", " between
// them.
class JsonMembers {
 public:
  // `first`: no member before; else the members go on after others.
  explicit JsonMembers(std::string& out, bool first = true);
  JsonMembers(const JsonMembers&) = delete;
  JsonMembers& operator=(const JsonMembers&) = delete;

  // Starts a member; its value goes into the text returned.
  std::string& Key(std::string_view key);
  // A member whose key is a number: "12": value.
  std::string& NumberKey(unsigned number);
  void Number(std::string_view key, unsigned long long value);
  void String(std::string_view key, std::string_view value);
  void Bool(std::string_view key, bool value);
  // Tenths as seconds with one decimal.
  void Seconds(std::string_view key, Tenths tenths);

 protected:
  std::string& out() { return out_; }

 private:
  std::string& out_;
  bool first_;
};

// A JSON object: its opening brace, its members, and its closing brace when
// it goes out of scope.
class JsonObject : public JsonMembers {
 public:
  explicit JsonObject(std::string& out);
  ~JsonObject();
};

// JSON of a level: the percentage it stands for (a byte as byte * 100 / 255,
// to two decimals).
void AppendJsonPercent(std::string& out, Level level);
// A JSON string of `text` (bytes above 127 as \u escapes of Latin-1).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace ustconv::show
