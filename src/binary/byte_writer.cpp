/*
 * Appends runs of bytes at the current end of the caller's vector; only the patch goes back into
 * bytes already there, and it leaves the length as it was.
 */
#include "binary/byte_writer.h"

#include <algorithm>

namespace ustconv {

void ByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::WriteFixedText(std::string_view text, std::size_t width) {
  std::size_t used = std::min(text.size(), width);
  out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
  out_.insert(out_.end(), width - used, 0);
}

void ByteWriter::WriteZeros(std::size_t count) { out_.insert(out_.end(), count, 0); }

bool ByteWriter::PatchU16LittleEndian(std::size_t offset, std::uint16_t value) {
  // The size is tested first so that the subtraction can't wrap; with 10 bytes written, 8 is the
  // last offset accepted.
  if (offset > out_.size() || out_.size() - offset < 2) return false;
  out_[offset] = static_cast<std::uint8_t>(value & 0xFF);
  out_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return true;
}

}  // namespace ustconv
