// What a Quill show file holds, read with the converters' layout code.
#pragma once

#include <cstdint>
#include <span>

#include "showfile/show_inspection.h"

namespace ustconv::quill {

// The header and, for a cue or library file, every record in file order;
// with `levels` the decoded channel levels and spot values of each cue and
// library entry. Reading stops at the first record the file does not hold
// whole, which becomes the damage.
ShowFileInspection InspectQuillFile(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels);

}  // namespace ustconv::quill
