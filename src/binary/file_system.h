// The one way the converters reach files: inputs read with a size cap,
// destinations staged beside themselves and committed only when a whole
// conversion succeeded, work files and their private directory. DiskFiles
// does it on disk, MemoryFiles in memory (an export kept in memory, tests,
// fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ustconv {

// Why an input could not be had.
enum class InputFailure {
  kCannotOpen,       // missing (no such file or folder)
  kNoPermission,
  kNameTooLong,
  kNotARegularFile,  // a directory, device, pipe or socket
  kTooLarge,         // larger than the caller's cap
  kReadError,
};

// An input open for reading from its start.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Up to out.size() bytes; 0 at the end of the input or after an error.
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
  // True once a read has failed.
  virtual bool failed() const = 0;
  // The size the input had when it was opened, 0 when not known.
  virtual std::uint64_t size_hint() const { return 0; }
};

// An output open for writing. Write errors stick until Finish reports them.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Writes what is left of `input`, up to its end; a failed read shows in
  // input.failed(), a failed write sticks as with Write.
  virtual void CopyFrom(InputFile& input);
  // Flushes what is pending; false when any write (or the flush) failed.
  virtual bool Finish() = 0;
};

// A destination being written. Until Commit the file named by the caller is
// untouched; destroying an uncommitted one removes what it wrote.
class StagedOutput : public OutputFile {
 public:
  // Finishes the content and puts it on the disk itself, so that Commit is
  // only the placing. False when any write failed. Commit prepares first
  // when this was not called.
  virtual bool Prepare() { return Finish(); }
  // Puts the finished content in place of the destination. False (and
  // nothing changed) when any write failed or the file cannot be placed.
  virtual bool Commit() = 0;
};

// What a path names, its links followed.
enum class FileKind {
  kMissing,    // nothing there (a dangling link included)
  kRegular,
  kDirectory,
  kOther,      // a device, pipe or socket
};
struct FileFacts {
  FileKind kind = FileKind::kMissing;
  // Nobody may write it (no write permission bit), whoever runs the program.
  bool read_only = false;
  // The path with every link followed (a dangling link gives what it points
  // to): the file a write of `path` changes.
  std::string resolved;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A regular file of at most `size_limit` bytes, open for reading.
  virtual std::unique_ptr<InputFile> OpenInput(const std::string& path, std::uint64_t size_limit,
                                               InputFailure& failure) = 0;
  // A destination: written aside, put in place by Commit. Nothing when it
  // cannot be staged (no such folder, no permission, a directory).
  virtual std::unique_ptr<StagedOutput> StageOutput(const std::string& path) = 0;
  // A work file, created (or truncated) and written in place.
  virtual std::unique_ptr<OutputFile> CreateWorkFile(const std::string& path) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;

  // A fresh directory inside `parent` that no one else uses; its path ends
  // with '/'. Nothing when it cannot be made.
  virtual std::optional<std::string> CreateWorkDirectory(const std::string& parent) = 0;
  // Removes the directory with whatever is left in it.
  virtual bool RemoveWorkDirectory(const std::string& path) = 0;

  // True when both paths name one existing file (the same file reached by
  // two names included), or the same path once resolved.
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;
  // The names of the entries of a directory ("" is the current one).
  virtual std::vector<std::string> NamesIn(const std::string& directory) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // What `path` names.
  virtual FileFacts Examine(const std::string& path) = 0;
  // Creates `path` as an empty file only when no file of that name is there,
  // in one step no other process can come between. False when one is there
  // or it cannot be made.
  virtual bool CreateExclusively(const std::string& path) = 0;
};

// The bytes of a whole file in memory. The memory is not cleared before the
// file is read into it: fresh memory costs more to clear than the file to read.
class FileBytes {
 public:
  FileBytes() = default;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* data() const { return bytes_.get(); }
  const std::uint8_t* begin() const { return bytes_.get(); }
  const std::uint8_t* end() const { return bytes_.get() + size_; }
  std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }
  operator std::span<const std::uint8_t>() const { return {bytes_.get(), size_}; }  // NOLINT: reads as its bytes

 private:
  friend std::optional<FileBytes> ReadWholeFile(FileSystem&, const std::string&, std::uint64_t, InputFailure&);
  // `capacity` bytes not yet read into.
  explicit FileBytes(std::size_t capacity)
      : bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity)), capacity_(capacity) {}
  // Room for `more` bytes past the size, keeping what is there.
  void Reserve(std::size_t more);

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The whole content of an input, or nothing with `failure` set. Memory that
// cannot be had is thrown as std::bad_alloc, as everywhere in the converters.
std::optional<FileBytes> ReadWholeFile(FileSystem& files, const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure);
inline std::optional<FileBytes> ReadWholeFile(FileSystem& files, const std::string& path, std::uint64_t size_limit) {
  InputFailure ignored;
  return ReadWholeFile(files, path, size_limit, ignored);
}

// The file `path` names, else the one entry of its folder whose name differs
// from it only in the case of letters (a show copied from a console's disk
// is often all upper-case). Nothing when neither exists.
std::optional<std::string> FindFileAnyCase(FileSystem& files, const std::string& path);

// A failure message, then a line of its own (naming a file, or why it
// could not be read).
std::string WithFileLine(std::string_view message, const std::string& line);

// One line that names `path` and says why it could not be read (no such
// file, permission denied, name too long, not a regular file, ...).
std::string DescribeInputFailure(InputFailure failure, const std::string& path);

// The companion of a show file: the same name with `extension` in place of
// its own (looked for in the file's name only, not in its folders), found
// whatever the case of its letters. The exact name when there is none.
std::string CompanionOf(FileSystem& files, const std::string& path, std::string_view extension);

// The first of `reads` that `destination` is the same file as, if any: a
// conversion refuses such a destination before it writes anything.
std::optional<std::string> ReadFileAt(FileSystem& files, const std::string& destination,
                                      std::initializer_list<const std::string*> reads);
inline constexpr std::string_view kDestinationIsReadMessage =
    "\nERROR - destination is a file this conversion reads !!!\n";

// A show file holds a header and at most 65 535 records of at most
// 16 + 65 535 bytes each: no show of either family reaches 4 GiB.
inline constexpr std::uint64_t kMaxShowFileSize = std::uint64_t{1} << 32;

}  // namespace ustconv
