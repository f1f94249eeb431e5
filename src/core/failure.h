// What can go wrong in a conversion, in the program's own words. Each family
// says a failure to the user with the status number and the message its
// consoles' converters give it, from one table at the family's edge.
#pragma once

namespace ustconv {

enum class Failure {
  kDestinationIsRead,       // the destination is one of the files the conversion reads
  kCannotOpenSource,        // the file the user chose
  kCannotReadSource,        // the source, opened, that cannot be read to its end
  kCannotOpenDestination,
  kCannotWriteDestination,
  kCannotOpenPatchFile,     // a companion the export needs or that is there but unreadable
  kCannotOpenLibraryFile,
  kCannotOpenPlayTextFile,
  kCannotOpenDeviceFile,
  kCompressed,              // a show file saved compressed
  kDamaged,                 // a show file cut short or otherwise unreadable
  kHeaderCut,               // a show file shorter than its header, where a family says so apart
  kPartDoesNotMatch,        // a part record of another size than the show's parts
  kNoTemp,                  // the TEMP directory is not set
  kBadDestinationName,      // not a show name of the family
  kNoShowText,              // nothing in the source is show text
  kTooManyRecords,          // more records than one show file can count
  kCountsBeyondLimits,      // counts the show files cannot hold; the caller's text says which
  kCannotOpenWorkFile,      // a work file of the import, named by the caller's text
  kCannotWriteShowFile,     // a show file the import writes, named by the caller's text
  kOutOfMemory,
};

// Which way a conversion goes: the two ways of a family may say one failure
// with different numbers.
enum class Direction { kExport, kImport };

}  // namespace ustconv
