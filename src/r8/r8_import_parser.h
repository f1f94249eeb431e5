// Reads the R8 dialect of the show text line by line into the import
// model, handing every finished record to the record writer.
//
// Token 0 of each line is its keyword. Header-class lines (SET, PATCH,
// $DEVICEDEF, ...) describe the show; record-class lines (CUE, $LIB_P,
// $QLIST, ...) begin records; content-class lines (CHAN, $$SPOT, PART, ...)
// fill the open record and count only inside the record section. Lines it
// does not understand, and entries beyond the model's tables, are skipped
// without a message.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversion.h"
#include "r8/r8_import_model.h"
#include "r8/r8_record_writer.h"
#include "showtext/scanner.h"

namespace ustconv::r8 {

// How this dialect takes the lines of a keyword: $DISKVER and $INP2CHAN,
// among others, are of no class.
KeywordClass KeywordClassOf(ShowTextKeyword keyword);

// Reads the scanner's next line and applies it to the model; finished
// records go to `writer`. Returns kStatusSuccess; kStatusFailure for a spot
// without a device definition or for counts that the R8 show files cannot
// hold (model.count_problem says which); kStatusOutOfMemory.
ConversionStatus ParseLine(TextScanner& scanner, ImportModel& model, RecordWriter& writer);

// After the last line: a text that ends without ENDDATA is taken as if it
// ended with it, so its last open record is written. Returns kStatusSuccess
// or kStatusOutOfMemory.
ConversionStatus FinishShowText(ImportModel& model, RecordWriter& writer);

}  // namespace ustconv::r8
