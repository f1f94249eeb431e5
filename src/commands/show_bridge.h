// Show text of one console family made fit for the other family's import,
// and the device files that the imports do not write.
//
// Each exporter writes its own dialect; each importer reads the other's too,
// except where the two families' shows differ. Bridging a text keeps every
// line that both families hold as it is and changes only what the other
// import would read wrongly, or fail on; what the destination cannot hold is
// left out and named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ustconv {

struct BridgedText {
  std::string text;                      // lines ended by "\n"
  std::vector<std::string> not_carried;  // what was left out, one phrase each
};

// A Quill export's text for the R8 import. Spots whose device is none or has
// no definition would end that import, so their lines are left out.
BridgedText BridgeQuillTextToR8(std::string_view quill_text);

// An R8 export's text for the Quill import: a QUILL show (with cue lists) of
// at most 192 spots, 1024 channels and scrollers and 1024 dimmers, whose
// device definitions hold only the sections that have a Quill attribute slot.
BridgedText BridgeR8TextToQuill(std::string_view r8_text);

// The device file (.MIX) of a Quill show and the mix file (.MIX) of an R8
// show, from the device definitions and the spot patch of a show text (as the
// destination family's import reads it) for a show with the text's spot count.
std::vector<std::uint8_t> QuillDeviceFileFromText(std::string_view text);
std::vector<std::uint8_t> R8MixFileFromText(std::string_view text);

// The phrases as one plain message: "\nWarning - not carried to the
// <family> show: a; b !!!\n".
std::string NotCarriedMessage(std::string_view family, const std::vector<std::string>& not_carried);

}  // namespace ustconv
