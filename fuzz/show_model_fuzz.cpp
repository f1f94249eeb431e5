// Any bytes as a show text read into the show model by the plain USITT
// reader and by both families' readers, listed, written as JSON and
// compared: a show compared with itself is the same, and the report of the
// comparison of two of them is empty exactly when they are the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "show/show_diff.h"
#include "show/show_listing.h"
#include "show/usitt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using ustconv::show::Show;
  const Show shows[] = {ustconv::show::ReadUsittText(text).show, ustconv::quill::ReadShowText(text),
                        ustconv::r8::ReadShowText(text)};
  for (const Show& show : shows) {
    if (!ustconv::show::CompareShows(show, show).same()) std::abort();
    (void)ustconv::show::CueListing(show);
    (void)ustconv::show::ShowJson(show);
    for (const ustconv::show::CueList& list : show.cue_lists) {
      for (const ustconv::show::Cue& cue : list.cues) (void)ustconv::show::CueState(list.number, cue);
    }
  }
  const ustconv::show::ShowComparison comparison = ustconv::show::CompareShows(shows[0], shows[1]);
  const std::string report = ustconv::show::ComparisonReport(comparison);
  (void)ustconv::show::ComparisonJson(comparison);
  if (comparison.same() != report.empty()) std::abort();
  return 0;
}
