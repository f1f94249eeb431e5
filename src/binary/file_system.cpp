#include "binary/file_system.h"

#include <algorithm>

#include "core/show_names.h"

namespace ustconv {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view first, std::string_view second) {
  return first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin(),
                                                     [](char a, char b) { return LowerCase(a) == LowerCase(b); });
}

}  // namespace

void OutputFile::CopyFrom(InputFile& input) {
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
  while (const std::size_t got = input.Read(std::span(block.get(), kReadChunk))) Write(std::span(block.get(), got));
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(FileSystem& files, const std::string& path,
                                                       std::uint64_t size_limit, InputFailure& failure) {
  std::unique_ptr<InputFile> input = files.OpenInput(path, size_limit, failure);
  if (!input) return std::nullopt;
  // Read in one piece at the size the file had, then on in chunks for
  // whatever it has grown to meanwhile.
  std::vector<std::uint8_t> bytes;
  if (const std::uint64_t size = input->size_hint(); size > 0 && size <= size_limit) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const std::size_t part = input->Read(std::span(bytes).subspan(got));
      if (part == 0) break;
      got += part;
    }
    bytes.resize(got);
  }
  std::vector<std::uint8_t> chunk(kReadChunk);
  while (const std::size_t got = input->Read(chunk)) {
    // A file that grows while it is read is held to the cap as well.
    if (bytes.size() + got > size_limit) {
      failure = InputFailure::kTooLarge;
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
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
      return path;
    case InputFailure::kNotARegularFile:
      return path + " is not a regular file";
    case InputFailure::kTooLarge:
      return path + " is larger than any show file";
    case InputFailure::kReadError:
      return "can't read " + path;
  }
  return path;
}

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
  const std::size_t separator = path.rfind('/');
  const std::string directory = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string_view name = std::string_view(path).substr(directory.size());
  std::vector<std::string> names = files.NamesIn(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (EqualIgnoringCase(candidate, name)) return directory + candidate;
  }
  return std::nullopt;
}

}  // namespace ustconv
