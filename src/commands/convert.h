// One show from any of the three forms to any other: show text (.ust), a
// Quill show (cXXXY.cue) or an R8 show (vXXXY.cue). Show to show goes through
// show text staged in a private work directory; between the families the text
// is bridged (commands/show_bridge.h) and the destination gets the device
// file that the imports do not write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "binary/file_system.h"
#include "commands/commands.h"
#include "commands/file_plan.h"
#include "core/conversion.h"

namespace ustconv {

enum class ShowForm { kShowText, kQuillShow, kR8Show };

// .ust is show text, cXXXY.cue a Quill show, vXXXY.cue an R8 show, letters
// in either case; nothing for any other name.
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
// plain message.
ConversionStatus ConvertShow(const std::string& source, const std::string& destination, const Converters& converters,
                             FileSystem& files, MessageSink& messages, ProgressSink& progress);

}  // namespace ustconv
