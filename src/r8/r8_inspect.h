// What an R8 show file holds, read with the converters' layout code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "showfile/show_inspection.h"

namespace ustconv::r8 {

// An R8 cue, library, patch, play-text or mix file inspected as
// InspectShowFile (showfile/show_inspection.h) says; with `levels` the
// unpacked channel and scroller levels and spot section values of each cue
// and library record (sections 21 and 22 as their 16-bit values).
ShowFileInspection InspectR8File(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels);

// The patch and library file, whose sheaders the export compares with the
// cue file's, and HeaderCountsDisagree over R8 sheaders.
extern const std::initializer_list<const char*> kCountedCompanions;
bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion);

}  // namespace ustconv::r8
