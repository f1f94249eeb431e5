// One show from any form to any other: show text (.ust) or a show of a
// family (cXXXY.cue Quill, vXXXY.cue R8, ...). Show to show goes through
// the show model: the source's export is read into it, the destination
// family writes it as its dialect text (within its limits, naming what it
// leaves out) staged in a private work directory, with the device file the
// imports do not write. Before the destination is touched, the show the
// import makes of that text is read back through its export and compared
// with the show written: a conversion that would not play the same is
// refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "binary/file_system.h"
#include "commands/commands.h"
#include "commands/families.h"
#include "commands/file_plan.h"
#include "core/conversion.h"

namespace ustconv {

// .ust (IsShowTextFile) is show text, a show name of a family with .cue
// (cXXXY.cue a Quill show, vXXXY.cue an R8 show, letters in either case) a
// show of that family; nothing for any other name.
std::optional<ShowForm> ShowFormOf(std::string_view path);

// What a conversion from `source` to `destination` reads and writes: the
// show-to-show one reads what the export of the source reads and writes what
// the import of the destination writes and the device file.
FilePlan PlanConvert(const std::string& source, const std::string& destination, FileSystem& files);

// Why a pair of names cannot be converted, or nothing when it can (the plan
// refused included).
std::optional<std::string> ConvertRefusal(std::string_view source, std::string_view destination, FileSystem& files,
                                          PlanRules rules = {});

// Converts source to destination by the forms of their names, with
// `converters` made on `files`, which also holds the staged text and the
// device file. What the destination family cannot hold is named in one
// plain message, and the check in one information message ("checked: 245
// cues in 2 cue lists play the same"); a show that would not play as its
// source is refused with the differences named (kStatusFailure).
ConversionStatus ConvertShow(const std::string& source, const std::string& destination, const Converters& converters,
                             FileSystem& files, MessageSink& messages, ProgressSink& progress);

}  // namespace ustconv
