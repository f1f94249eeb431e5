// Bounds-checked reading of packed little-endian data: every read of a show
// file's bytes goes through a ByteReader.
//
// A read either takes the whole value or nothing: a read that does not fit
// returns 0 (or an empty span), leaves the offset where it was and marks the
// reader failed. The failure sticks, so a caller can read a whole structure
// and test ok() once at the end. Random access goes through the loads at an
// offset and SubReaderAt, which fail the same way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

namespace ustconv {

// N bytes that a run of entries (ByteReader::ReadEntries, EntriesAt) has
// found whole. Its values lie at offsets fixed when the code is compiled,
// checked then: the entries of a long run pay for no bounds check of their
// own.
template <std::size_t N>
class ByteEntry {
 public:
  template <std::size_t At>
  std::uint8_t U8() const {
    static_assert(At < N);
    return bytes_[At];
  }
  template <std::size_t At>
  std::uint16_t U16LittleEndian() const {
    static_assert(At + 2 <= N);
    return static_cast<std::uint16_t>(bytes_[At] | (bytes_[At + 1] << 8));
  }

 private:
  friend class ByteReader;
  explicit ByteEntry(const std::uint8_t* bytes) : bytes_(bytes) {}
  const std::uint8_t* bytes_;
};

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  // The reads of one byte and one word are defined here: they run for every
  // value of a show.
  std::uint8_t ReadU8() {
    if (!Has(1)) return 0;
    return data_[offset_++];
  }
  std::uint16_t ReadU16LittleEndian() {
    if (!Has(2)) return 0;
    const auto value = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
  }
  std::int16_t ReadI16LittleEndian();
  std::uint32_t ReadU32LittleEndian();

  // Random access: the value at `offset` from the start of the data, the
  // reader's place unchanged. Past the end the value is 0 and the reader
  // failed, as for any other read.
  std::uint8_t U8At(std::size_t offset) {
    if (failed_ || offset >= data_.size()) {
      failed_ = true;
      return 0;
    }
    return data_[offset];
  }
  std::uint16_t U16LittleEndianAt(std::size_t offset) {
    if (!Fits(offset, 2)) return 0;
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  // A reader over the `count` bytes at `offset`, this reader's place
  // unchanged; a failed one (and this reader failed) when they are not all
  // there.
  ByteReader SubReaderAt(std::size_t offset, std::size_t count) {
    ByteReader sub;
    if (Fits(offset, count)) {
      sub.data_ = data_.subspan(offset, count);
    } else {
      sub.failed_ = true;
    }
    return sub;
  }

  // The next `count` bytes, or an empty span when fewer are left.
  std::span<const std::uint8_t> ReadBytes(std::size_t count);
  // The next `count` bytes, fewer at the end of the data: a read that takes
  // what there is and never fails.
  std::span<const std::uint8_t> ReadUpTo(std::size_t count) { return ReadBytes(std::min(count, remaining())); }
  // The text of a field of `field_size` bytes (fewer at the end of the
  // data): its bytes up to the first NUL. The reader moves past the field.
  std::string_view ReadNulEndedText(std::size_t field_size);
  // Copies exactly out.size() bytes, or fails and leaves `out` untouched.
  bool ReadInto(std::span<std::uint8_t> out);
  // A reader over the next `count` bytes; this reader moves past them.
  ByteReader ReadSubReader(std::size_t count);

  // Calls visit(i, entry) for the entries i = 0 to count - 1 of N bytes
  // each that follow, as many of them as the data holds whole, and moves
  // past them. When it holds fewer, the reader fails once the whole ones
  // have been visited. `visit` may return a bool: false stops the run there,
  // the reader unmoved. True when every entry was visited; false for a
  // reader that has failed.
  template <std::size_t N, typename Visit>
  bool ReadEntries(std::size_t count, Visit visit) {
    if (failed_) return false;
    const std::size_t whole = std::min(count, remaining() / N);
    if (!VisitEntries<N>(data_.data() + offset_, whole, visit)) return false;
    if (whole < count) {
      failed_ = true;
      return false;
    }
    offset_ += whole * N;
    return true;
  }

  // Random access to a block of `count` entries of N bytes each at `offset`:
  // calls visit(i, entry) for each of them, the reader's place unchanged,
  // when the data holds the whole block; else visits none and fails.
  // `visit` may return a bool: false stops the block there. True when
  // every entry was visited.
  template <std::size_t N, typename Visit>
  bool EntriesAt(std::size_t offset, std::size_t count, Visit visit) {
    if (count > std::numeric_limits<std::size_t>::max() / N || !Fits(offset, N * count)) {
      failed_ = true;
      return false;
    }
    return VisitEntries<N>(data_.data() + offset, count, visit);
  }

  bool Skip(std::size_t count);
  // Moves to an absolute offset (at most size()).
  bool Seek(std::size_t offset);

  std::size_t offset() const { return offset_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return failed_ ? 0 : data_.size() - offset_; }
  bool AtEnd() const { return offset_ >= data_.size(); }
  bool ok() const { return !failed_; }
  // All the bytes the reader reads (a sub-reader's part of them), to hand on
  // to what reads them with a reader of its own.
  std::span<const std::uint8_t> data() const { return data_; }

 private:
  // True when `count` more bytes can be read; marks the failure otherwise.
  bool Has(std::size_t count) {
    if (failed_ || count > data_.size() - offset_) {
      failed_ = true;
      return false;
    }
    return true;
  }
  // Calls visit(i, entry) for `count` entries of N bytes from `entry` on,
  // all of them inside the data; false when `visit` stopped them.
  template <std::size_t N, typename Visit>
  static bool VisitEntries(const std::uint8_t* entry, std::size_t count, Visit& visit) {
    for (std::size_t i = 0; i < count; ++i, entry += N) {
      if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::size_t, ByteEntry<N>>, bool>) {
        if (!visit(i, ByteEntry<N>(entry))) return false;
      } else {
        visit(i, ByteEntry<N>(entry));
      }
    }
    return true;
  }
  // True when the `count` bytes at `offset` can be read; marks the failure otherwise.
  bool Fits(std::size_t offset, std::size_t count) {
    if (failed_ || offset > data_.size() || count > data_.size() - offset) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace ustconv
