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

// Reads the scanner's next line and applies it to the model; finished
// records go to `writer`. Always kStatusSuccess: the model's tables are
// fixed.
ConversionStatus ParseLine(TextScanner& scanner, ImportModel& model, RecordWriter& writer);

// After the last line: a text that ends without ENDDATA still has its open
// record written. Always kStatusSuccess.
ConversionStatus FinishShowText(ImportModel& model, RecordWriter& writer);

}  // namespace ustconv::quill
