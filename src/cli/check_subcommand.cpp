/*
 * Registers the `check` command and, once the command line is parsed, runs the check and prints
 * its account as text or JSON. AddCheckSubcommand binds the arguments to one CheckOptions, which
 * the callback passes to RunCheck. The outcome goes out through exit_status, so that pointer must
 * stay valid until parsing has ended.
 */
#include "cli/check_subcommand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "commands/check.h"
#include "commands/environment.h"
#include "commands/families.h"
#include "showtext/json.h"

namespace ustconv {

namespace {

struct CheckOptions {
  std::string text;
  std::string family;  // a family's key (quill, r8), in any case
  bool json = false;
};

// A message as the terminal shows it: without the box's leading and
// trailing line breaks, its own line breaks as blanks.
std::string OneLine(std::string_view message) {
  std::string line;
  for (char c : message) line += c == '\n' || c == '\r' ? ' ' : c;
  std::size_t first = line.find_first_not_of(' ');
  std::size_t last = line.find_last_not_of(' ');
  // A message of nothing but breaks and blanks has no first character to keep, and substr would
  // throw on npos. RunCheck prints "no message" for the empty string returned here.
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

int RunCheck(const CheckOptions& options) {
  EnsureTempDirectory();
  // The dereference relies on the IsMember check below, which turns unknown keys away before the
  // callback runs. That check leaves the text as typed, so "R8" arrives here in capitals.
  const ShowFamily& family = *FamilyWithKey(options.family);
  const CheckResult result = CheckShowText(options.text, family, ShowConverters());
  const bool imports = result.status == kStatusSuccess;
  const std::string failure = OneLine(result.messages);
  if (options.json) {
    std::string json = "{\"text\": " + JsonFileName(options.text) + ", \"family\": \"" + std::string(family.Key()) +
                       "\", \"would_import\": " + (imports ? "true" : "false") +
                       ", \"status\": " + std::to_string(result.status);
    // The "failure" key is present only when the import would fail; messages from a successful
    // check are not printed in either form.
    if (!imports) json += ", \"failure\": " + JsonString(failure.empty() ? "no message" : failure);
    json += ", \"account\": " + result.account.Json() + "}\n";
    std::fputs(json.c_str(), stdout);
  } else {
    std::printf("%s as %s show:\n%s", options.text.c_str(), std::string(family.NameWithArticle()).c_str(),
                result.account.Report().c_str());
    if (imports) {
      std::printf("would import%s\n", result.account.LeftSomethingBehind() ? ", leaving the above behind" : "");
    } else {
      std::printf("would fail (status %d): %s\n", result.status, failure.empty() ? "no message" : failure.c_str());
    }
  }
  // The converter's own status appears in the output only; the process ends with one of these two
  // codes.
  return imports ? kExitSuccess : kExitFailure;
}

}  // namespace

void AddCheckSubcommand(CLI::App& app, int* exit_status) {
  // CLI11 keeps references to these fields and fills them after this function has returned. The
  // callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<CheckOptions>();
  CLI::App* sub = app.add_subcommand(
      "check", "what importing a show text into a family's show would take and leave behind; writes no show");
  sub->add_option("TEXT", options->text, "the show text")->required();
  std::vector<std::string> keys;
  // The same list feeds the help text and the accepted values, so a family added to Families()
  // shows up in both.
  for (const ShowFamily* family : Families()) keys.emplace_back(family->Key());
  sub->add_option("-f,--family", options->family, "the family whose import is checked: " + JoinedList(keys, " or "))
      ->required()
      ->check(CLI::IsMember(keys, CLI::ignore_case));
  sub->add_flag("--json", options->json, "one JSON object on standard output");
  sub->footer(
      "Lines by keyword, read or skipped (with counts and first line numbers), skipped blocks, cues and\n"
      "cue lists, library entries, entries beyond the show's limits, cue numbers the show cannot store.\n"
      "Exit status 0 when the text would import, 1 when the import would fail (the reason is given).\n"
      "Examples:\n"
      "  ustconv check other-desk.asc --family " +
      std::string(FirstFamily().Key()) + "\n  ustconv check other-desk.asc --family " +
      std::string(LastFamily().Key()) + " --json\n");
  // Runs only when `check` was given; otherwise *exit_status keeps the caller's value.
  sub->callback([options, exit_status] { *exit_status = RunCheck(*options); });
}

}  // namespace ustconv
