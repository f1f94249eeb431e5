/*
 * Drives the command layer with a scripted user and converters that only record what they are
 * asked. A test of RunCommand sets the user's answers and the converter's status first, makes the
 * call, then compares what the two doubles kept: the order of user interface calls, the dialog as
 * it was shown, the converter calls and the messages. The other tests check the functions and
 * tables beneath it directly: the texts of each command, the proposed destination, the completion
 * message, the progress position and the save chooser.
 */
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "commands/progress.h"
#include "showfile/show_family.h"
#include "command_named.h"

namespace ustconv {
namespace {

// A user who answers each chooser and dialog from a script, and a log of
// every operation the command asked for.
class ScriptedUserInterface final : public UserInterface {
 public:
  // Left empty, this answers the open chooser as a user who cancels it.
  std::optional<std::string> open_choice;
  // Answers are used up from the front, one per call; once the queue is empty, every further call
  // is answered as a cancel.
  std::deque<std::optional<std::string>> save_choices;
  bool accept_dialog = true;
  // Text the user types into the destination field before pressing OK.
  std::optional<std::string> typed_destination;

  // Show does not write here, so the log alone cannot tell whether a message came before or after
  // "progress close".
  std::vector<std::string> log;
  // Holds the dialog as RunCommand filled it in, before typed_destination is applied, so a test
  // can tell the proposed destination from the edited one.
  ConversionDialog shown;
  std::vector<std::pair<MessageKind, std::string>> messages;
  ProgressPosition progress_position;
  // Unlike progress_position, which starts again after ten steps, this keeps the full number of
  // steps.
  int steps = 0;

  std::optional<std::string> ChooseFileToOpen(std::string_view filter) override {
    log.push_back("open " + std::string(filter));
    return open_choice;
  }
  std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                              std::string_view initial_name) override {
    log.push_back("save " + std::string(filter) + " " + std::string(default_extension) + " [" +
                  std::string(initial_name) + "]");
    // The two branches meet in the optional type, so choice is a copy and outlives the pop_front
    // below.
    auto choice = save_choices.empty() ? std::nullopt : save_choices.front();
    if (!save_choices.empty()) save_choices.pop_front();
    return choice;
  }
  bool RunConversionDialog(ConversionDialog& dialog) override {
    log.push_back("dialog " + dialog.title);
    // The copy has to be taken before the typed text goes in; otherwise shown would lose the
    // proposal.
    shown = dialog;
    // The edit is made in the caller's dialog, and it is made even when accept_dialog is false.
    if (typed_destination) dialog.destination_path = *typed_destination;
    return accept_dialog;
  }
  ProgressSink& OpenProgressWindow() override {
    log.push_back("progress open");
    return progress_;
  }
  void CloseProgressWindow() override { log.push_back("progress close"); }
  void Show(MessageKind kind, std::string_view text) override { messages.emplace_back(kind, std::string(text)); }

 private:
  // Counts each step twice, in the wrapping position and in the plain counter, both of which live
  // in the owning user interface.
  class Bar final : public ProgressSink {
   public:
    explicit Bar(ScriptedUserInterface& ui) : ui_(ui) {}
    void Step() override {
      ui_.progress_position.Step();
      ++ui_.steps;
    }

   private:
    ScriptedUserInterface& ui_;
  };
  // The bar holds a reference to its owner, so a copied bar would still count into the first
  // object. Each test therefore builds its user interface in place.
  Bar progress_{*this};
};

// Converters that record their calls and return a chosen status.
struct FakeConverters {
  ConversionStatus status = 0;
  int progress_steps = 0;
  // Imports leave a skipped LINK line behind.
  bool leave_link_behind = false;
  std::vector<std::string> calls;

  // The returned table captures this object by pointer: the FakeConverters must outlive it, and a
  // status set after Table() still takes effect on later calls.
  Converters Table() {
    return {[this](const ShowFamily& family, CommandFlow flow, const ConversionRun& run) {
      const bool exporting = flow == CommandFlow::kExport;
      // The Quill export moves the bar; the others do not.
      if (exporting && family.Key() == "quill") {
        for (int i = 0; i < progress_steps; ++i) run.progress.Step();
      }
      if (!exporting && leave_link_behind) run.account.Line(7, "LINK 2", false);
      // The call is recorded whatever the status, so failed runs appear as well. The form is
      // "Export Quill <source> -> <destination>".
      calls.push_back((exporting ? "Export " : "Import ") + std::string(family.Name()) + " " + run.source + " -> " +
                      run.destination);
      return status;
    }};
  }
};

TEST(CommandTable, HoldsTheTextsOfEachCommand) {
  // CommandNamed returns by value; binding the result to a const reference keeps that copy alive
  // until the test ends.
  const CommandInfo& quill_out = CommandNamed("quill-to-text");
  EXPECT_EQ(quill_out.dialog_title, "Quill to USITT");
  EXPECT_EQ(quill_out.source_filter, "Quill Files (cXXXY.cue = show XXX.Y)|c*.cue||");
  EXPECT_EQ(quill_out.destination_filter, "Quill USITT files (*.ust)|*.ust||");
  const CommandInfo& r8_out = CommandNamed("r8-to-text");
  // The doubled space after R8 and the space before the closing parenthesis belong to the compared
  // text.
  EXPECT_EQ(r8_out.source_filter, "R8  Files (vXXXY.cue = show XXX.Y )|v*.cue||");
  EXPECT_EQ(r8_out.destination_filter, "R8 USITT files (*.ust)|*.ust||");
  const CommandInfo& quill_in = CommandNamed("text-to-quill");
  EXPECT_EQ(quill_in.dialog_title, "USITT to Quill");
  EXPECT_EQ(quill_in.source_filter, "USITT Files (*.ust)|*.ust||");
  EXPECT_EQ(quill_in.destination_filter, "Quill files (cXXXY.cue = show XXX.Y)|c*.cue||");
  EXPECT_EQ(quill_in.destination_pattern, "c*.cue");
  const CommandInfo& r8_in = CommandNamed("text-to-r8");
  EXPECT_EQ(r8_in.dialog_title, "USITT to R8");
  EXPECT_EQ(r8_in.destination_filter, "R8 files (vXXXY.cue = show XXX.Y)|v*.cue||");
  EXPECT_EQ(r8_in.destination_pattern, "v*.cue");
}

TEST(ProposeDestination, FollowsTheFlowOfEachCommand) {
  // An export swaps the last extension for .ust, or appends it when there is none. An import
  // proposes a name only if the source is named like a show of the target family, with its letter
  // in either case and four digits; otherwise it proposes a single space. So c0011.ust gives
  // c0011.cue for Quill but " " for R8, whose shows start with v. After the digits the name must
  // end or go on with a dot: c0011.backup passes, c00112 does not.
  const std::tuple<CommandInfo, const char*, const char*> cases[] = {
      {CommandNamed("quill-to-text"), "C:\\SHOWS\\c0011.cue", "C:\\SHOWS\\c0011.ust"},
      // The extension is looked for in the file's own name, never in a folder's.
      {CommandNamed("quill-to-text"), "C:\\A.B\\c0011", "C:\\A.B\\c0011.ust"},
      {CommandNamed("quill-to-text"), "my.shows/c0021", "my.shows/c0021.ust"},
      {CommandNamed("r8-to-text"), "/shows/v0011.cue", "/shows/v0011.ust"},
      {CommandNamed("r8-to-text"), "noextension", "noextension.ust"},
      {CommandNamed("text-to-quill"), "C:\\SHOWS\\c0011.ust", "C:\\SHOWS\\c0011.cue"},
      {CommandNamed("text-to-r8"), "C:\\SHOWS\\c0011.ust", " "},
      {CommandNamed("text-to-r8"), "/shows/v0011.ust", "/shows/v0011.cue"},
      {CommandNamed("text-to-quill"), "/shows/v0011.ust", " "},
      {CommandNamed("text-to-quill"), "/shows/c0011.backup.ust", "/shows/c0011.backup.cue"},
      {CommandNamed("text-to-quill"), "/shows/c00112.ust", " "},
      {CommandNamed("text-to-quill"), "/shows/c001.ust", " "},
      {CommandNamed("text-to-quill"), "/shows/x0011.ust", " "},
      {CommandNamed("text-to-quill"), "/sh.ows/C0011", "/sh.ows/C0011.cue"},
  };
  for (auto [id, source, destination] : cases) {
    EXPECT_EQ(ProposeDestination(id, source), destination) << source;
  }
}

TEST(CompletionMessage, FillsTheFormatOfEachCommand) {
  // The show number comes from the show file's side, the source of an export and the destination
  // of an import. Its last digit follows the point, so v1234 reads 123.4, and a name without a
  // number gives "?". The space beside the line break differs by command: before it for
  // quill-to-text and text-to-r8, after it for the other two.
  const std::tuple<CommandInfo, const char*, const char*, const char*> cases[] = {
      {CommandNamed("quill-to-text"), "C:\\SHOWS\\c0011.cue", "C:\\SHOWS\\c0011.ust",
       "Convert Done. \n(Quill show 001.1 to C:\\SHOWS\\c0011.ust)"},
      {CommandNamed("r8-to-text"), "/s/v1234.cue", "/s/out.ust", "Convert Done.\n (R8 show 123.4 to /s/out.ust)"},
      {CommandNamed("text-to-quill"), "/s/show.ust", "/s/c0011.cue", "Convert Done.\n (/s/show.ust to Quill show 001.1)"},
      {CommandNamed("text-to-r8"), "/s/show.ust", "/s/v0025.cue", "Convert Done. \n(/s/show.ust to R8 show 002.5)"},
      {CommandNamed("quill-to-text"), "/s/show.cue", "/s/show.ust", "Convert Done. \n(Quill show ? to /s/show.ust)"},
  };
  for (auto [id, source, destination, text] : cases) {
    EXPECT_EQ(CompletionMessage(id, source, destination), text);
  }
}

TEST(RunCommand, ExportRunsTheWholeFlowInOrder) {
  ScriptedUserInterface ui;
  ui.open_choice = "C:\\SHOWS\\c0011.cue";
  FakeConverters converters;
  EXPECT_EQ(RunCommand(CommandNamed("quill-to-text"), ui, converters.Table()), std::optional<ConversionStatus>(0));
  // The progress window opens only after the dialog was accepted, and it is closed again by the
  // time RunCommand returns.
  EXPECT_EQ(ui.log, (std::vector<std::string>{"open Quill Files (cXXXY.cue = show XXX.Y)|c*.cue||",
                                              "dialog Quill to USITT", "progress open", "progress close"}));
  EXPECT_EQ(ui.shown.source_path, "C:\\SHOWS\\c0011.cue");
  EXPECT_EQ(ui.shown.destination_path, "C:\\SHOWS\\c0011.ust");
  EXPECT_EQ(ui.shown.destination_filter, "Quill USITT files (*.ust)|*.ust||");
  EXPECT_EQ(ui.shown.destination_pattern, "*.ust");
  EXPECT_EQ(converters.calls, (std::vector<std::string>{"Export Quill C:\\SHOWS\\c0011.cue -> C:\\SHOWS\\c0011.ust"}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].first, MessageKind::kInformation);
  EXPECT_EQ(ui.messages[0].second, "Convert Done. \n(Quill show 001.1 to C:\\SHOWS\\c0011.ust)");
}

TEST(RunCommand, CallsTheConverterWithTheDestinationAsEdited) {
  ScriptedUserInterface ui;
  ui.open_choice = "/shows/show.ust";
  ui.typed_destination = "/shows/v0042.cue";
  FakeConverters converters;
  EXPECT_EQ(RunCommand(CommandNamed("text-to-r8"), ui, converters.Table()), std::optional<ConversionStatus>(0));
  // The source is called show, not v and four digits, so there was nothing to propose. The path
  // that reaches the converter below can only come from the typed text.
  EXPECT_EQ(ui.shown.destination_path, " ");
  EXPECT_EQ(converters.calls, (std::vector<std::string>{"Import R8 /shows/show.ust -> /shows/v0042.cue"}));
  EXPECT_EQ(ui.messages.at(0).second, "Convert Done. \n(/shows/show.ust to R8 show 004.2)");
}

// What an import left behind follows its completion message, unless the
// run is quiet or the import failed.
TEST(RunCommand, AfterAnImportTheSummaryOfWhatItLeftFollows) {
  // One run of an import with the kinds of message it should show, in order; an empty list means
  // that RunCommand itself shows nothing.
  struct Case {
    CommandInfo id;
    ConversionStatus status;
    LeftBehindReport report;
    std::vector<MessageKind> kinds;
  };
  const Case cases[] = {
      {CommandNamed("text-to-quill"), 0, LeftBehindReport::kShow, {MessageKind::kInformation, MessageKind::kPlain}},
      {CommandNamed("text-to-r8"), 0, LeftBehindReport::kShow, {MessageKind::kInformation, MessageKind::kPlain}},
      {CommandNamed("text-to-r8"), 0, LeftBehindReport::kQuiet, {MessageKind::kInformation}},
      {CommandNamed("text-to-quill"), -1, LeftBehindReport::kShow, {}},
  };
  for (const Case& c : cases) {
    ScriptedUserInterface ui;
    ui.open_choice = "/shows/show.ust";
    // The typed name has to fit the family of the command, since no destination can be proposed
    // from show.ust.
    ui.typed_destination = c.id == CommandNamed("text-to-r8") ? "/shows/v0042.cue" : "/shows/c0042.cue";
    FakeConverters converters;
    converters.status = c.status;
    // Set for every case, so a missing summary is due to the quiet report or the failed status and
    // not to a lack of skipped lines.
    converters.leave_link_behind = true;
    RunCommand(c.id, ui, converters.Table(), c.report);
    std::vector<MessageKind> kinds;
    for (const auto& message : ui.messages) kinds.push_back(message.first);
    EXPECT_EQ(kinds, c.kinds);
    // Only the runs that show a summary have a second message to read. The 1 after LINK counts the
    // skipped lines; it is not the 2 in the text of the line the fake reported.
    if (kinds.size() == 2) {
      EXPECT_EQ(ui.messages[1].second, "\nWarning - not imported from the show text: lines skipped: LINK 1 !!!\n");
    }
  }
}

TEST(RunCommand, LeavesTheBlankDestinationToTheConverter) {
  ScriptedUserInterface ui;
  ui.open_choice = "/shows/show.ust";
  FakeConverters converters;
  converters.status = -1;
  // The converter's own status is returned, which keeps a failed run (-1) apart from a cancelled
  // one (nullopt).
  EXPECT_EQ(RunCommand(CommandNamed("text-to-quill"), ui, converters.Table()), std::optional<ConversionStatus>(-1));
  // Two spaces follow the arrow: one from the recorded format, the other is the blank destination
  // itself, passed on unchanged.
  EXPECT_EQ(converters.calls, (std::vector<std::string>{"Import Quill /shows/show.ust ->  "}));
  EXPECT_TRUE(ui.messages.empty());
  // The progress window must be closed after a failure too, or it would stay open with no
  // conversion behind it.
  EXPECT_EQ(ui.log.back(), "progress close");
}

TEST(RunCommand, CancelAtEitherStepEndsSilently) {
  for (bool cancel_in_chooser : {true, false}) {
    ScriptedUserInterface ui;
    // Cancelling in the chooser needs no setting, because open_choice starts out empty.
    if (!cancel_in_chooser) ui.open_choice = "/shows/c0011.cue";
    ui.accept_dialog = false;
    FakeConverters converters;
    EXPECT_EQ(RunCommand(CommandNamed("quill-to-text"), ui, converters.Table()), std::nullopt);
    EXPECT_TRUE(converters.calls.empty());
    EXPECT_TRUE(ui.messages.empty());
    // One entry is the chooser alone, two are the chooser and the dialog; neither run gets as far
    // as "progress open".
    EXPECT_EQ(ui.log.size(), cancel_in_chooser ? 1u : 2u);
  }
}

TEST(RunCommand, OnlyTheQuillExportMovesTheBar) {
  for (CommandInfo id : AllCommands()) {
    ScriptedUserInterface ui;
    ui.open_choice = "/shows/c0011.cue";
    FakeConverters converters;
    // The fake steps only in the Quill export, so a count other than 0 elsewhere, or 12 instead of
    // 11, would mean that RunCommand moved the bar itself.
    converters.progress_steps = 11;
    RunCommand(id, ui, converters.Table());
    EXPECT_EQ(ui.steps, id == CommandNamed("quill-to-text") ? 11 : 0);
  }
}

TEST(ProgressPosition, FillsInTenStepsAndStartsAgain) {
  ProgressPosition bar;
  EXPECT_EQ(bar.value(), 0);
  // Each step adds 10. The full bar stays at 100 until the next step, which shows 10 at once
  // rather than 0.
  for (int i = 0; i < 10; ++i) bar.Step();
  EXPECT_EQ(bar.value(), 100);
  bar.Step();
  EXPECT_EQ(bar.value(), 10);
}

TEST(ChooseConvertedFile, StartsFromTheStoredDestinationAndReplacesTypedText) {
  ScriptedUserInterface ui;
  // The values are the title, the destination filter, the destination pattern, the source and the
  // destination.
  ConversionDialog dialog{"USITT to Quill", "Quill files (cXXXY.cue = show XXX.Y)|c*.cue||", "c*.cue",
                          "/shows/c0011.ust", "/shows/c0011.cue"};
  // The first call picks a file, the second cancels.
  ui.save_choices = {std::string("/other/c0022.cue"), std::nullopt};
  // Whatever was typed in the field since is not the chooser's starting point.
  EXPECT_TRUE(ChooseConvertedFile(dialog, ui));
  // The dialog's pattern, c*.cue, is handed to the chooser as its default extension.
  EXPECT_EQ(ui.log.back(), "save Quill files (cXXXY.cue = show XXX.Y)|c*.cue|| c*.cue [/shows/c0011.cue]");
  EXPECT_EQ(dialog.destination_path, "/other/c0022.cue");
  // A cancel returns false and keeps the destination. The chooser was opened on the name picked
  // before, which shows that the first choice had been stored.
  EXPECT_FALSE(ChooseConvertedFile(dialog, ui));
  EXPECT_EQ(ui.log.back(), "save Quill files (cXXXY.cue = show XXX.Y)|c*.cue|| c*.cue [/other/c0022.cue]");
  EXPECT_EQ(dialog.destination_path, "/other/c0022.cue");
}

}  // namespace
}  // namespace ustconv
