/*
 * Turns a request to list or compare shows into text and an exit status, printing nothing itself.
 * Both commands load through ReadShowFile, test that a show came back before using it, and pass
 * the model to the formatting functions of the show namespace. Data goes to `out` or `more_out`,
 * while warnings and reasons for failure gather in `err`.
 */
#include "commands/show_commands.h"

#include <future>

#include "commands/show_reading.h"
#include "show/show_diff.h"
#include "show/show_listing.h"
#include "showtext/json.h"

namespace ustconv {

namespace {

// The export's warnings (a missing companion) as lines of standard error.
void AddMessages(CommandOutput& output, const std::string& path, const std::string& messages) {
  std::string line;
  // The index runs one past the end, where a made-up line end flushes a last line that has none.
  for (std::size_t i = 0; i <= messages.size(); ++i) {
    const char c = i < messages.size() ? messages[i] : '\n';
    if (c == '\n' || c == '\r') {
      // CR and LF each end a line, so blank ones must be dropped: "\nA\r\nB" gives just the lines
      // A and B.
      if (line.find_first_not_of(' ') != std::string::npos) output.err += path + ": " + line + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
}

}  // namespace

CommandOutput ShowCommand(FileSystem& files, const std::string& path, const ShowOptions& options) {
  CommandOutput output;
  ShowReading reading = ReadShowFile(files, path);
  if (!reading.show) {
    output.status = 1;
    output.err = "ustconv: " + reading.error + "\n";
    return output;
  }
  // Added ahead of the checks below, so the warnings are kept even when the list or cue is not
  // found.
  AddMessages(output, path, reading.messages);
  const show::Show& show = *reading.show;
  if (options.list) {
    bool found = false;
    for (const show::CueList& list : show.cue_lists) found = found || list.number == *options.list;
    if (!found) {
      output.status = 1;
      output.err += "ustconv: " + path + ": the show has no cue list " + std::to_string(*options.list) + "\n";
      return output;
    }
  }
  if (options.cue) {
    const show::FoundCue found = show::FindCue(show, *options.cue, options.list);
    if (!found.cue) {
      output.status = 1;
      output.err += "ustconv: " + path + ": the show has no cue " + *options.cue +
                    (options.list ? " in cue list " + std::to_string(*options.list) : std::string()) + "\n";
      return output;
    }
    if (options.json) {
      // The show with that one cue in its cue list.
      show::CueList list{found.list, {*found.cue}};
      // Cleared only after the cue was copied into `list`, since found.cue can point into these
      // lists.
      show::Show& whole = *reading.show;
      whole.cue_lists.clear();
      whole.cue_lists.push_back(std::move(list));
      output.out = show::ShowJson(whole);
    } else {
      output.out = show::CueState(found.list, *found.cue);
    }
    return output;
  }
  if (options.json) {
    // The whole show leaves `out` empty and goes out in pieces; a single list is filtered in a
    // copy and sent as one string.
    if (!options.list) {
      output.more_out = show::ShowJsonPieces(show);
    } else {
      show::Show listed = show;
      std::erase_if(listed.cue_lists, [&](const show::CueList& list) { return list.number != *options.list; });
      output.out = show::ShowJson(listed);
    }
  } else {
    output.out = show::CueListing(show, options.list);
  }
  return output;
}

CommandOutput DiffCommand(FileSystem& files, const std::string& a, const std::string& b, bool json) {
  CommandOutput output;
  // The two are read at the same time.
  std::future<ShowReading> reading_b = std::async(std::launch::async, [&] { return ReadShowFile(files, b); });
  ShowReading first = ReadShowFile(files, a);
  ShowReading second = reading_b.get();
  // The warnings of a file that could be read; the reason of one that could not.
  for (const auto& [path, reading] : {std::pair<const std::string&, const ShowReading&>{a, first}, {b, second}}) {
    if (reading.show) {
      AddMessages(output, path, reading.messages);
    } else {
      // The loop goes on after a failure, so two unreadable files are both reported.
      output.status = kDiffUnreadable;
      output.err += "ustconv: " + reading.error + "\n";
    }
  }
  if (output.status == kDiffUnreadable) return output;
  // Both shows are present from here on. The limits go in crosswise, the second show's first; they
  // share one type, so a swap would still compile.
  const show::ShowComparison comparison =
      show::CompareShows(*first.show, *second.show, FormLimitsOf(*second.show), FormLimitsOf(*first.show));
  output.status = comparison.plays_the_same() ? kDiffSame : kDiffDiffer;
  if (json) {
    // Position 1 is just after the opening brace, and the inserted text ends in a comma, so it
    // relies on a member following.
    std::string object = show::ComparisonJson(comparison);
    // The two files lead the object.
    object.insert(1, "\"a\": " + JsonString(a) + ", \"b\": " + JsonString(b) + ", ");
    output.out = std::move(object);
  } else {
    output.out = show::ComparisonReport(comparison);
  }
  return output;
}

}  // namespace ustconv
