// Reads the Quill dialect of the show text line by line into the import
// model, handing every finished record to the record writer. No line
// produces a message: what is not understood is skipped.
#pragma once

#include <string_view>

#include "core/conversion.h"
#include "quill/quill_import_model.h"
#include "quill/quill_record_writer.h"
#include "showtext/keywords.h"
#include "showtext/scanner.h"

namespace ustconv::quill {

// How this dialect takes the lines of a keyword: LINK and $$LOOP, among
// others, are of no class.
KeywordClass KeywordClassOf(ShowTextKeyword keyword);

// The feed loop's line operation: reads the next line of the scanner and
// applies it to the model. Always 0: the model's tables are fixed.
ConversionStatus ParseLine(TextScanner& scanner, QuillShowModel& model, QuillRecordWriter& writer);

// At the end of a text without ENDDATA the open record is still written.
void FinishShowText(QuillShowModel& model, QuillRecordWriter& writer);

}  // namespace ustconv::quill
