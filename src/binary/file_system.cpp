/*
 * Loads whole files under a size cap, copies one open file to another, words the failures and
 * finds files whose names differ only in case. Storage is reached through the FileSystem,
 * InputFile and OutputFile interfaces, so the same code serves whatever implements them. Failures
 * come back as an empty optional, with the reason in the caller's InputFailure where a file is
 * read.
 */
#include "binary/file_system.h"

#include <algorithm>
#include <cstring>

#include "core/ascii_case.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

// What the system takes for the end of a folder's name.
#ifdef _WIN32
constexpr const char* kDirectorySeparators = "/\\";
#else
constexpr const char* kDirectorySeparators = "/";
#endif


}  // namespace

// A read of 0 bytes ends the copy at the end of the input and on an error alike, so the caller has
// to ask both files afterwards whether they failed.
void OutputFile::CopyFrom(InputFile& input) {
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
  while (const std::size_t got = input.Read(std::span(block.get(), kReadChunk))) Write(std::span(block.get(), got));
}

void FileBytes::Reserve(std::size_t more) {
  if (capacity_ - size_ >= more) return;
  // At least doubling keeps the copying rare as a file grows: a full block of 100000 bytes that
  // needs 65536 more becomes 200000, not 165536.
  const std::size_t capacity = std::max(size_ + more, 2 * capacity_);
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

std::optional<FileBytes> ReadWholeFile(FileSystem& files, const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure) {
  std::unique_ptr<InputFile> input = files.OpenInput(path, size_limit, failure);
  if (!input) return std::nullopt;
  // Read in one piece at the size the file had, then on in chunks for
  // whatever it has grown to meanwhile.
  const std::uint64_t hint = input->size_hint();
  FileBytes bytes(hint > 0 && hint <= size_limit ? static_cast<std::size_t>(hint) : 0);
  while (bytes.size_ < bytes.capacity_) {
    const std::size_t got = input->Read(std::span(bytes.bytes_.get() + bytes.size_, bytes.capacity_ - bytes.size_));
    if (got == 0) break;
    bytes.size_ += got;
  }
  // Needed even when the block was filled exactly: only a further read that returns 0 shows that
  // the file has not grown.
  std::vector<std::uint8_t> chunk(kReadChunk);
  while (const std::size_t got = input->Read(chunk)) {
    // A file that grows while it is read is held to the cap as well.
    if (bytes.size_ + got > size_limit) {
      failure = InputFailure::kTooLarge;
      return std::nullopt;
    }
    bytes.Reserve(got);
    std::memcpy(bytes.bytes_.get() + bytes.size_, chunk.data(), got);
    bytes.size_ += got;
  }
  // Tested last, since a read error ends the loops just as the end of the file does, and a part
  // would pass for the whole.
  if (input->failed()) {
    failure = InputFailure::kReadError;
    return std::nullopt;
  }
  return bytes;
}

std::string WithFileLine(std::string_view message, const std::string& line) {
  std::string text(message);
  if (text.empty() || text.back() != '\n') text += '\n';
  text += line;
  text += '\n';
  return text;
}

std::string DescribeInputFailure(InputFailure failure, const std::string& path) {
  switch (failure) {
    case InputFailure::kCannotOpen:
      return path + ": no such file";
    case InputFailure::kNoPermission:
      return path + ": permission denied";
    case InputFailure::kNameTooLong:
      return path + ": name too long";
    case InputFailure::kNotARegularFile:
      return path + " is not a regular file";
    case InputFailure::kTooLarge:
      return path + " is larger than any show file";
    case InputFailure::kReadError:
      return "can't read " + path;
  }
  return path;
}

// Falls back to the name as built when no file matches, so a result does not prove that the file
// exists.
std::string CompanionOf(FileSystem& files, const std::string& path, std::string_view extension) {
  std::string companion = path.substr(0, ExtensionStart(path)).append(extension);
  return FindFileAnyCase(files, companion).value_or(companion);
}

std::optional<std::string> ReadFileAt(FileSystem& files, const std::string& destination,
                                      std::initializer_list<const std::string*> reads) {
  for (const std::string* read : reads) {
    if (files.SameFile(destination, *read)) return *read;
  }
  return std::nullopt;
}

std::optional<std::string> FindFileAnyCase(FileSystem& files, const std::string& path) {
  if (files.Exists(path)) return path;
  const std::size_t separator = path.find_last_of(kDirectorySeparators);
  // Keeps its separator, so that a name found can be appended directly: "shows/a.dat" splits into
  // "shows/" and "a.dat".
  const std::string directory = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string_view name = std::string_view(path).substr(directory.size());
  std::vector<std::string> names = files.NamesIn(directory);
  // A folder lists its names in no set order; sorted, "A.DAT" wins over "a.dat" each time "A.dat"
  // is asked for.
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (EqualsIgnoringCase(candidate, name)) return directory + candidate;
  }
  return std::nullopt;
}

}  // namespace ustconv
