/*
 * Adds the lint subcommand, which reports how far a show text is from plain USITT ASCII.
 * LintShowTextFile does the reading and judging; RunLint only prints its report, as JSON or as
 * lines an editor can follow, and chooses the exit status. Findings count against the file while
 * notes are merely listed. A file that cannot be read gets a status of its own, so scripts can
 * tell it from a file with findings.
 */
#include "cli/lint_subcommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include "binary/disk_files.h"
#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "commands/lint.h"
#include "showtext/json.h"

namespace ustconv {

namespace {

// A file that cannot be read, as diff(1) has it.
constexpr int kExitUnreadable = 2;

struct LintOptions {
  std::string file;
  bool json = false;
};

// Used for findings and for notes; notes are written without a "fix" member. An empty list gives
// "[]".
std::string JsonItems(const std::vector<LintFinding>& items, bool with_fix) {
  std::string json = "[";
  for (const LintFinding& item : items) {
    // The text starts as "[", so a size above 1 means an item has already been written and a comma
    // is due. This avoids a comma before the first item.
    if (json.size() > 1) json += ", ";
    json += "{\"line\": " + std::to_string(item.line) + ", \"kind\": " + JsonString(item.kind) +
            ", \"message\": " + JsonString(item.what);
    if (with_fix) json += ", \"fix\": " + JsonString(item.fix);
    json += "}";
  }
  return json + "]";
}

int RunLint(const LintOptions& options) {
  DiskFiles files;
  const LintFileResult result = LintShowTextFile(files, options.file);
  // This comes before the choice of format, so an unreadable file prints nothing on standard
  // output even with --json; only the message and exit status 2 tell of it.
  if (!result.read) {
    std::fprintf(stderr, "ustconv: %s\n", result.failure.c_str());
    return kExitUnreadable;
  }
  const LintReport& report = result.report;
  if (options.json) {
    // "plain_usitt" depends on the findings alone, just as the exit status does, so a file with
    // nothing but notes is reported as true. The file name and messages go through JsonString,
    // since they may contain quotes or backslashes.
    std::string json = "{\"file\": " + JsonString(options.file) + ", \"lines\": " + std::to_string(report.lines) +
                       ", \"plain_usitt\": " + (report.findings.empty() ? "true" : "false") +
                       ", \"findings\": " + JsonItems(report.findings, true) +
                       ", \"notes\": " + JsonItems(report.notes, false) + "}\n";
    std::fputs(json.c_str(), stdout);
  } else {
    // file:line: what: fix, as compilers write it, so editors can jump there.
    std::string out;
    // Findings come first, then notes, then one summary line. With 2 findings and 1 note the
    // output has four lines, ends in "2 findings", and the exit status is 1.
    for (const LintFinding& finding : report.findings) {
      out += options.file + ":" + std::to_string(finding.line) + ": " + finding.what + ": " + finding.fix + "\n";
    }
    for (const LintFinding& note : report.notes) {
      out += options.file + ":" + std::to_string(note.line) + ": note: " + note.what + "\n";
    }
    // Notes are left out of the count, so a file can list several notes and still be summed up as
    // having no findings.
    const std::size_t count = report.findings.size();
    if (count == 0) {
      out += options.file + ": plain USITT ASCII 3.0, no findings\n";
    } else {
      out += options.file + ": " + std::to_string(count) + (count == 1 ? " finding\n" : " findings\n");
    }
    std::fputs(out.c_str(), stdout);
  }
  // The same rule applies to both output formats, so --json does not change the exit status.
  return report.findings.empty() ? kExitSuccess : kExitFailure;
}

}  // namespace

void AddLintSubcommand(CLI::App& app, int* exit_status) {
  // The callback shares ownership of the options, which must outlast this function because parsing
  // happens later.
  auto options = std::make_shared<LintOptions>();
  CLI::App* sub = app.add_subcommand("lint", "how far a show text is from plain USITT ASCII 3.0");
  sub->add_option("FILE", options->file, "the show text")->required();
  sub->add_flag("--json", options->json, "one JSON object on standard output");
  sub->footer(
      "One line per finding, FILE:LINE: what is wrong: how to mend it. Findings: lines over 80\n"
      "characters, IDENT 3:0 missing or not first, keywords neither the standard's nor a maker's ($),\n"
      "ENDDATA missing, channel 0 or beyond SET CHANNELS, levels and times that are no valid values,\n"
      "a '!' inside a TEXT label, bytes above 127, CHAN, UP, DOWN, ... outside any CUE, GROUP or SUB.\n"
      "Makers' $ blocks and $$ lines, which other desks skip, are listed as notes.\n"
      "Exit status 0 when there is no finding (notes aside), 1 when there are findings, 2 when the\n"
      "file cannot be read.\n"
      "Examples:\n"
      "  ustconv lint other-desk.asc\n"
      "  ustconv lint " +
      ExampleShowName(FirstFamily(), "0021.asc") + " --json\n");
  sub->callback([options, exit_status] { *exit_status = RunLint(*options); });
}

}  // namespace ustconv
