/*
 * Maps the failures of both Quill converters to a status and a message for the user. Rows are
 * keyed by direction as well as failure, because one failure can end differently: a source that
 * can't be opened is kStatusCannotOpen on export but kStatusFailure on import. Report hands the
 * table to the shared ReportFailure together with the caller's detail. The import rows for work
 * files and show files hold no text of their own; a separate list has one message per work file.
 */
#include "quill/quill_failures.h"

#include <array>

#include "binary/file_system.h"
#include "showfile/failure_report.h"
#include "showfile/work_files.h"

namespace ustconv::quill {

namespace {

// Shared by three rows, export open, import open and import read, so a change of wording here
// shows in all of them.
constexpr std::string_view kCantOpenSource = "\nERROR - can't open source file !!!\n";

// Every failure either Quill converter reports, as the user sees it.
constexpr FailureRow kFailures[] = {
    {Direction::kExport, Failure::kDestinationIsRead, kStatusCannotOpen, kDestinationIsReadMessage},
    {Direction::kExport, Failure::kCannotOpenSource, kStatusCannotOpen, kCantOpenSource},
    {Direction::kExport, Failure::kCannotOpenDestination, kStatusCannotOpen, "\nERROR - can't open destination file !!!\n"},
    {Direction::kExport, Failure::kCannotWriteDestination, kStatusCannotOpen, "\nERROR - can't write destination file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenPatchFile, kStatusCannotOpen, "\nERROR - can't open patch file !!!\n"},
    // A companion that is there but cannot be read is no warning.
    {Direction::kExport, Failure::kCannotOpenLibraryFile, kStatusCannotOpen, "\nERROR - can't open lib file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenPlayTextFile, kStatusCannotOpen, "\nERROR - can't open txt file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenDeviceFile, kStatusCannotOpen, "\nERROR - can't open MIX file !!!\n"},
    {Direction::kExport, Failure::kCompressed, kStatusBadFile, "Please use UNCOMPRESSED files"},
    {Direction::kExport, Failure::kDamaged, kStatusBadFile, "Bad file data !!!"},
    {Direction::kExport, Failure::kOutOfMemory, kStatusOutOfMemory, kOutOfMemoryMessage},
    {Direction::kImport, Failure::kNoTemp, kStatusBadFile, "\n MUST HAVE 'TEMP' DIRECTORY !!!\n"},
    {Direction::kImport, Failure::kBadDestinationName, kStatusFailure, "\nERROR - Bad destination name !!!\n"},
    {Direction::kImport, Failure::kDestinationIsRead, kStatusFailure, kDestinationIsReadMessage},
    {Direction::kImport, Failure::kCannotOpenSource, kStatusFailure, kCantOpenSource},
    {Direction::kImport, Failure::kCannotReadSource, kStatusFailure, kCantOpenSource},
    {Direction::kImport, Failure::kNoShowText, kStatusFailure, "\nERROR - nothing in the source file is show text !!!\n"},
    {Direction::kImport, Failure::kTooManyRecords, kStatusFailure, "\nERROR - more than 65535 records in one file !!!\n"},
    {Direction::kImport, Failure::kCannotOpenWorkFile, kStatusFailure, {}},
    {Direction::kImport, Failure::kCannotWriteShowFile, kStatusFailure, {}},
    {Direction::kImport, Failure::kOutOfMemory, kStatusOutOfMemory, kOutOfMemoryMessage},
};

// Position is the work file's index, so the order must match the numbering behind kWorkFileCount:
// index 0 names *.CUE and index 2 names *.PRT. If that count grows without a new string here, the
// added entries are silently empty views; if it shrinks, the list no longer compiles.
constexpr std::array<std::string_view, kWorkFileCount> kCannotOpenWorkFile = {
    "\nERROR - can't open *.CUE file !!!\n", "\nERROR - can't open *.txt file !!!\n",
    "\nERROR - can't open *.PRT file !!!\n", "\nERROR - can't open *.POS file !!!\n",
    "\nERROR - can't open *.GOB file !!!\n", "\nERROR - can't open *.COL file !!!\n",
    "\nERROR - can't open *.NPO file !!!\n", "\nERROR - can't open *.NGO file !!!\n",
    "\nERROR - can't open *.NCO file !!!\n"};

}  // namespace

// The index must be below kWorkFileCount, as the array access does not check it. The returned view
// refers to a string literal and stays valid for the whole run.
std::string_view CannotOpenWorkFileMessage(std::size_t work_file) { return kCannotOpenWorkFile[work_file]; }

ConversionStatus Report(MessageSink& messages, Direction direction, Failure failure, std::string_view detail) {
  return ReportFailure(kFailures, messages, direction, failure, detail);
}

}  // namespace ustconv::quill
