// What a Quill show file holds, read with the converters' layout code.
#pragma once

#include <cstdint>
#include <span>

#include "showfile/show_inspection.h"

namespace ustconv::quill {

// A Quill cue, library, patch, play-text or device file inspected as
// InspectShowFile (showfile/show_inspection.h) says; with `levels` the
// decoded channel levels and the spot values by attribute slot of each cue
// and library entry.
ShowFileInspection InspectQuillFile(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels);

}  // namespace ustconv::quill
