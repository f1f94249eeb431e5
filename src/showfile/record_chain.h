// The records of a show file of either family lie one after another after
// the file's header: each a 16-byte header whose u16 at offset 4 counts the
// bytes that follow it. A file cut short (a copy that stopped, a disk that
// filled up) ends inside a record; such a show is damaged, whatever its
// readers would make of the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "binary/byte_reader.h"
#include "showfile/show_records.h"

namespace ustconv {

// Where a record header holds the length of the data after it.
inline constexpr std::size_t kRecordLengthOffset = 4;

// True when `tail`, the bytes after the last whole record, is what a copy
// program may leave there: fewer bytes than a record header, all of them 0.
bool IsCopyPadding(std::span<const std::uint8_t> tail);

// Calls visit(offset) with the offset of the header of each record after
// the file's first `header_size` bytes, in file order, a record whose body
// reaches past the end of the file (the last one visited) included. Returns
// what RecordsAreWhole says of the file: one walk for both.
template <typename Visit>
bool WalkRecords(std::span<const std::uint8_t> file, std::size_t header_size, std::size_t announced, Visit visit) {
  if (file.size() < header_size) return false;
  std::size_t at = header_size;
  std::size_t records = 0;
  // The headers lie a few hundred bytes apart in a file too large for the
  // caches: the lines ahead are fetched while this one is looked at, as a
  // walk from one header to the next cannot ask for them any sooner.
  constexpr std::size_t kAhead = 4096;
  constexpr std::size_t kLine = 64;
  std::size_t fetched = at;
  ByteReader lengths(file);  // each header read is whole: the loop's test says so
  while (file.size() - at >= kRecordHeaderSize) {
    // A fetch reads nothing the program sees: it stays inside the file all the same.
    for (; fetched < at + kAhead && fetched < file.size(); fetched += kLine) __builtin_prefetch(file.data() + fetched);
    visit(at);
    const std::size_t length = lengths.U16LittleEndianAt(at + kRecordLengthOffset);
    at += kRecordHeaderSize;
    if (length > file.size() - at) return false;
    at += length;
    ++records;
  }
  return records >= announced && IsCopyPadding(file.subspan(at));
}

// True when the file holds at least the `announced` records its header
// counts after its first `header_size` bytes, every record is whole and what
// follows the last one is copy padding. A file shorter than its header is
// not whole. More records than announced are accepted: the count is only
// trusted to tell that some are missing.
inline bool RecordsAreWhole(std::span<const std::uint8_t> file, std::size_t header_size, std::size_t announced) {
  return WalkRecords(file, header_size, announced, [](std::size_t) {});
}

}  // namespace ustconv
