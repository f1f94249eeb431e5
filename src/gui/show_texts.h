// How the show window writes the values of a show: levels, times, cue
// numbers and the caption.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

#include "gui/show_model.h"

namespace ustconv {

// A percentage as its number ("50"), the byte of an H level as the text
// writes it ("H7F").
QString LevelText(const show::Level& level);
// Tenths of a second as seconds with their tenth, from a minute on with the
// minutes before them: 45 gives "4.5", 905 gives "1:30.5".
QString TenthsText(show::Tenths tenths);
// A time and its delay: "4.5", or "4.5 +1.0" when there is a delay.
QString TimingText(const show::Timing& timing);
// A cue number that names another cue, empty for "0.0" (none).
QString CueReferenceText(std::string_view number);
// The loop column: "12.0 x3", empty when the cue does not loop.
QString LoopText(const show::Cue& cue);
// The cue number as a value to sort by: "12.5" gives 12.5.
double CueNumberValue(std::string_view number);
// Where the show came from, with its number: "Quill show 002.1",
// "R8 show text, show 001.1", "USITT text".
QString FormText(const show::Show& show);
// The window's caption: "c0021.cue - Quill show 002.1".
QString ShowCaption(const QString& path, const show::Show& show);

}  // namespace ustconv
