/*
 * Wraps a set of converters so that an export ends as plain USITT text, while an import goes to
 * the wrapped converter unchanged. The export first lands in a work directory, is read back whole,
 * becomes a show model through the family, and one cue list of that model goes to the destination
 * through a staged output. Anything that fails before the commit returns a status without having
 * committed that output. The overload that takes a file system keeps a reference to it inside
 * `run`, so it must outlive the returned converters.
 */
#include "commands/usitt_export.h"

#include "showfile/show_family.h"

#include <memory>
#include <string>
#include <string_view>

#include "binary/disk_files.h"
#include "binary/work_directory.h"
#include "show/usitt_writer.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

// The export into the work directory, read into the show model, then one
// cue list of it as plain text in place of the destination, written aside
// and put in place only when it is whole.
ConversionStatus ExportPlainUsitt(const std::function<ConversionStatus(const std::string&, MessageSink&)>& export_dialect,
                                  const ShowFamily& family, FileSystem& files, const std::string& source,
                                  const std::string& destination, MessageSink& messages,
                                  std::optional<unsigned> list) {
  // The source and its companions are compared with the destination before anything is written,
  // since the commit at the end would otherwise put the plain text in place of a file of the show.
  std::vector<std::string> reads = {source};
  for (std::string_view extension : family.ExportCompanions()) reads.push_back(CompanionOf(files, source, extension));
  for (const std::string& read : reads) {
    if (files.SameFile(destination, read)) {
      messages.Show(MessageKind::kError, kDestinationIsReadMessage);
      return kStatusCannotOpen;
    }
  }
  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  // An unset TEMP and a directory that cannot be created both leave `work` empty, so one message
  // serves for the two.
  std::optional<WorkDirectory> work = temp ? WorkDirectory::Create(files, *temp) : std::nullopt;
  if (!work) {
    messages.Show(MessageKind::kError, "\nERROR - can't create a work directory in TEMP !!!\n");
    return kStatusCannotOpen;
  }
  const std::string dialect_path = work->FileFor("dialect.ust");
  // The wrapped converter's status is passed on with no further message, because it was handed the
  // same sink to report through.
  if (ConversionStatus status = export_dialect(dialect_path, messages); status != kStatusSuccess) return status;

  InputFailure failure;
  std::unique_ptr<InputFile> input = files.OpenInput(dialect_path, kMaxShowTextSize, failure);
  std::string dialect;
  if (input) {
    ShowTextReader reader(*input);
    char buffer[65536];
    // A read of zero bytes ends the loop. The count is passed to append because the buffer has no
    // terminator.
    for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) dialect.append(buffer, got);
  }
  if (!input) {
    messages.Show(MessageKind::kError, "\nERROR - can't read the exported show text !!!\n");
    return kStatusCannotOpen;
  }

  const show::Show show = family.ReadShowText(dialect);
  const show::CueList* chosen = nullptr;
  for (const show::CueList& cue_list : show.cue_lists) {
    // With no number asked for, the first cue list matches at once; with one, the first list
    // bearing it wins and later duplicates are ignored.
    if (!list || cue_list.number == *list) {
      chosen = &cue_list;
      break;
    }
  }
  // A show without cues still has its header written.
  const show::CueList no_cues;
  // Only an export without a list number falls back to the empty list; asking for list 2 of a show
  // without cues stays an error.
  if (chosen == nullptr && !list) chosen = &no_cues;
  if (chosen == nullptr) {
    std::string lists;
    for (const show::CueList& cue_list : show.cue_lists) {
      lists += (lists.empty() ? "" : ", ") + std::to_string(cue_list.number);
    }
    messages.Show(MessageKind::kError, "\nERROR - the show has no cue list " + std::to_string(*list) +
                                           " (its cue lists: " + (lists.empty() ? "none" : lists) + ") !!!\n");
    return kStatusFailure;
  }
  const std::string plain = show::WritePlainUsitt(show, *chosen);
  std::unique_ptr<StagedOutput> out = files.StageOutput(destination);
  bool written = out != nullptr;
  if (written) {
    ShowTextWriter writer(*out);
    writer.Write(plain);
    // The order matters: a writer that fails to close stops the evaluation, so incomplete text is
    // not committed.
    written = writer.Close() && out->Commit();
  }
  if (!written) {
    messages.Show(MessageKind::kError, "Error writing " + destination + " file !!\n");
    return kStatusCannotOpen;
  }
  return kStatusSuccess;
}

}  // namespace

Converters PlainUsittConverters(Converters dialect, FileSystem& files, std::optional<unsigned> list) {
  Converters plain = dialect;
  plain.run = [dialect, &files, list](const ShowFamily& family, CommandFlow flow, const ConversionRun& run) {
    if (flow == CommandFlow::kImport) return dialect.run(family, flow, run);
    return ExportPlainUsitt(
        [&](const std::string& staged, MessageSink& sink) {
          return dialect.Export(family, run.source, staged, sink, run.progress);
        },
        family, files, run.source, run.destination, run.messages, list);
  };
  return plain;
}

Converters PlainUsittConverters(Converters dialect, std::optional<unsigned> list) {
  Converters plain = dialect;
  // The disk file system lives for one run, which is long enough because the inner `run` finishes
  // before it goes out of scope.
  plain.run = [dialect, list](const ShowFamily& family, CommandFlow flow, const ConversionRun& run) {
    DiskFiles files;
    return PlainUsittConverters(dialect, files, list).run(family, flow, run);
  };
  return plain;
}

}  // namespace ustconv
