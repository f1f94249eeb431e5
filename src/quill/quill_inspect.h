// What a Quill show file holds, read with the converters' layout code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "showfile/show_inspection.h"

namespace ustconv::quill {

// The header and, for a cue or library file, every record in file order;
// with `levels` the decoded channel levels and spot values of each cue and
// library entry. Reading stops at the first record the file does not hold
// whole, which becomes the damage.
ShowFileInspection InspectQuillFile(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels);

// The companions whose header the export compares with the cue file's
// (extensions as in the show's own name), and whether `companion` counts
// otherwise than `cue_file`: the export refuses such a file as one of
// another show. False when either header cannot be read (that is damage of
// its own).
extern const std::initializer_list<const char*> kCountedCompanions;
bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion);

}  // namespace ustconv::quill
