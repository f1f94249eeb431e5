/*
 * Turns a failure of either R8 converter into a status for the caller and a message for the user.
 * A constant table holds one row for each pair of direction and failure, and Report hands it with
 * the caller's pair and detail to the shared ReportFailure. A row without a text relies on the
 * detail to say what happened. For a work file of the import, that detail comes from
 * CannotOpenWorkFileMessage.
 */
#include "r8/r8_failures.h"

#include <array>

#include "binary/file_system.h"
#include "showfile/failure_report.h"
#include "showfile/work_files.h"

namespace ustconv::r8 {

namespace {

// Two import rows share this text, so a source that cannot be opened and one that cannot be read
// look alike to the user. Only the status tells them apart: kStatusCannotOpen for the first,
// kStatusFailure for the second.
constexpr std::string_view kCantOpenSource = "\nERROR - can't open source file !!!\n";

// Every failure either R8 converter reports, as the user sees it.
constexpr FailureRow kFailures[] = {
    {Direction::kExport, Failure::kDestinationIsRead, kStatusFailure, kDestinationIsReadMessage},
    {Direction::kExport, Failure::kCannotOpenSource, kStatusFailure, "\nERROR - can't open cue_hc file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenDestination, kStatusFailure, "ERROR - can't open destination file !!!\n"},
    {Direction::kExport, Failure::kCannotWriteDestination, kStatusFailure, "ERROR - can't write destination file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenPatchFile, kStatusFailure, "ERROR - can't open patch file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenDeviceFile, kStatusFailure, "ERROR - can't open mix file !!!\n"},
    {Direction::kExport, Failure::kCannotOpenLibraryFile, kStatusFailure, "\nERROR - can't open lib file !!!\n"},
    {Direction::kExport, Failure::kHeaderCut, kStatusFailure, "error reading sheader"},
    {Direction::kExport, Failure::kCompressed, kStatusFailure, "Please use UNCOMPRESSED files"},
    {Direction::kExport, Failure::kDamaged, kStatusFailure, "Bad file data !!!"},
    {Direction::kExport, Failure::kPartDoesNotMatch, kStatusBadFile, "wrong part_data_len"},
    // The tables' own shortage names the table; this is any other.
    {Direction::kExport, Failure::kOutOfMemory, kStatusFailure, kOutOfMemoryMessage},
    {Direction::kImport, Failure::kNoTemp, kStatusBadFile, "\n MUST HAVE 'TEMP' DIRECTORY !!!\n"},
    {Direction::kImport, Failure::kBadDestinationName, kStatusFailure, "\nERROR - Bad destination name !!!\n"},
    {Direction::kImport, Failure::kDestinationIsRead, kStatusFailure, kDestinationIsReadMessage},
    {Direction::kImport, Failure::kCannotOpenSource, kStatusCannotOpen, kCantOpenSource},
    {Direction::kImport, Failure::kCannotReadSource, kStatusFailure, kCantOpenSource},
    {Direction::kImport, Failure::kNoShowText, kStatusFailure, "\nERROR - nothing in the source file is show text !!!\n"},
    {Direction::kImport, Failure::kCountsBeyondLimits, kStatusFailure, {}},
    {Direction::kImport, Failure::kCannotOpenWorkFile, kStatusCannotOpen, {}},
    {Direction::kImport, Failure::kCannotWriteShowFile, kStatusBadFile, {}},
    {Direction::kImport, Failure::kOutOfMemory, kStatusOutOfMemory, kOutOfMemoryMessage},
};

// In the order of WorkFile, which is also the order they are created in.
constexpr std::array<std::string_view, kWorkFileCount> kCannotOpenWorkFile = {
    "\nERROR - can't open *.CUE file !!!\n",  "\nERROR - can't open *.txt file !!!\n",
    "\nERROR - can't open *.PRT file !!!\n",  "\nERROR - can't open *.POS file !!!\n",
    "\nERROR - can't open *.GOB file !!!\n",  "\nERROR - can't open *.COL file !!!\n",
    "\nERROR - can't open *.NPOS file !!!\n", "\nERROR - can't open *.NGOB file !!!\n",
    "\nERROR - can't open *.NCOL file !!!\n"};

}  // namespace

// The number is not checked, so it must be below kWorkFileCount: 0 gives the *.CUE message, 8 the
// *.NCOL one. The result views a string literal and stays valid for the whole run.
std::string_view CannotOpenWorkFileMessage(std::size_t work_file) { return kCannotOpenWorkFile[work_file]; }

// The direction must be that of the running conversion, because the same failure can differ
// between them: kOutOfMemory gives kStatusFailure in an export but kStatusOutOfMemory in an
// import. A new failure needs a row for each direction that reports it.
ConversionStatus Report(MessageSink& messages, Direction direction, Failure failure, std::string_view detail) {
  return ReportFailure(kFailures, messages, direction, failure, detail);
}

}  // namespace ustconv::r8
