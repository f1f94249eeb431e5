// What an R8 show file holds, read with the converters' layout code.
#pragma once

#include <cstdint>
#include <span>

#include "showfile/show_inspection.h"

namespace ustconv::r8 {

// An R8 cue, library, patch, play-text or mix file inspected as
// InspectShowFile (showfile/show_inspection.h) says; with `levels` the
// unpacked channel and scroller levels and spot section values of each cue
// and library record (sections 21 and 22 as their 16-bit values).
ShowFileInspection InspectR8File(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels);

}  // namespace ustconv::r8
