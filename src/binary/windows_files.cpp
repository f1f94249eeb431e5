// The file system on Windows: the same guarantees as on POSIX systems,
// through the wide-character API, so that any name a user has works.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <random>

#include "binary/disk_files.h"
#include "binary/interruption.h"
#include "binary/windows_text.h"

namespace ustconv {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The absolute form of a path for the wide API: separators made '\',
// "." and ".." resolved, and the "\\?\" prefix that lifts the 260-character
// limit ("\\?\UNC\" for a share). Device paths ("\\.\") stay as they are.
std::optional<std::wstring> SystemPath(const std::string& path) {
  // An empty path is refused, so NamesIn passes "." when it means the current folder.
  if (path.empty()) return std::nullopt;
  std::optional<std::wstring> wide = WideFromUtf8(path);
  // The system takes a name up to its first NUL; with one inside, another file than the one named
  // would be opened.
  if (!wide || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
  // The system takes a path with this prefix literally, without resolving "." or turning '/', so
  // it is passed on unchanged.
  if (wide->starts_with(L"\\\\?\\")) return wide;
  std::replace(wide->begin(), wide->end(), L'/', L'\\');
  // Asked with no buffer, the call returns the length with the final NUL, and with a buffer the
  // length without it: for "C:\a" first 5, then 4. A second result not below the first means the
  // path grew in between, as when the current folder changes, and is refused.
  const DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::nullopt;
  full.resize(length);
  if (full.starts_with(L"\\\\.\\")) return full;
  // Cuts the two leading backslashes, so "\\server\share" becomes "\\?\UNC\server\share".
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The last name of a path, as the system would see it.
std::wstring_view LeafOf(std::wstring_view path) {
  // Walks back to a separator or a drive's colon, so "C:con" gives "con". A path that ends with a
  // separator gives an empty name.
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != L':') --start;
  return path.substr(start);
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices in every folder, with
// any extension and with trailing points or blanks: never files to write.
bool IsReservedName(std::wstring_view leaf) {
  // Cuts at the first point, not the last: "con.tar.gz" has the stem "con". With no point, end is
  // npos and the whole name is the stem.
  std::size_t end = leaf.find(L'.');
  std::wstring_view stem = leaf.substr(0, end);
  while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'.')) stem.remove_suffix(1);
  std::wstring upper(stem);
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL" || upper == L"CONIN$" ||
      upper == L"CONOUT$") {
    return true;
  }
  // Exactly four characters, the last from 1 to 9: "com1" is reserved, "COM0" and "COM10" are not.
  return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1' &&
         upper[3] <= L'9';
}

// Looks at the name as the caller wrote it, before SystemPath may turn it into a device path. Text
// that does not convert gives false here and is left for SystemPath to refuse.
bool IsReservedPath(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  return wide && IsReservedName(LeafOf(*wide));
}

class HandleInput final : public InputFile {
 public:
  // Takes over the handle, which the destructor closes.
  HandleInput(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~HandleInput() override { CloseHandle(handle_); }

  std::size_t Read(std::span<std::uint8_t> out) override {
    std::size_t got = 0;
    // Reads on until `out` is full, so a short count means the end or an error, and failed() tells
    // which. Bytes read before an error are still counted.
    while (got < out.size() && !failed_) {
      // ReadFile takes a 32-bit count; pieces of at most 1 GiB keep the cast from cutting a larger
      // size.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 1u << 30));
      DWORD n = 0;
      if (!ReadFile(handle_, out.data() + got, want, &n, nullptr)) {
        failed_ = true;
      } else if (n == 0) {
        break;
      } else {
        got += n;
      }
    }
    return got;
  }
  bool failed() const override { return failed_; }
  std::uint64_t size_hint() const override { return size_; }

 private:
  HANDLE handle_;
  std::uint64_t size_;
  bool failed_ = false;
};

// Writes to a handle through one large buffer; errors stick.
class HandleOutput : public StagedOutput {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle) {}
  ~HandleOutput() override { Close(); }

  void Write(std::span<const std::uint8_t> bytes) override {
    // A write after Close counts as a failure too, so bytes that went nowhere cannot pass for
    // written.
    if (handle_ == INVALID_HANDLE_VALUE || failed_) {
      failed_ = true;
      return;
    }
    if (bytes.empty()) return;
    // What is pending goes out first, which keeps the bytes in order. With 200,000 of the 262,144
    // bytes used, a block of 100,000 flushes and then starts the buffer anew, while one of 300,000
    // flushes and goes straight to the file.
    if (bytes.size() > kBufferSize - used_) {
      Flush();
      if (bytes.size() >= kBufferSize) {
        WriteThrough(bytes.data(), bytes.size());
        return;
      }
    }
    // Made at the first small write, so an output written in large blocks alone does without it.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  bool Finish() override {
    // Leaves the handle open: more may be written after Finish, and the file is closed by Close.
    Flush();
    return !failed_;
  }
  // A work file already has its final name, so closing it is all there is to do; MovedOutput adds
  // the move.
  bool Commit() override { return Close(); }

 protected:
  bool Close() {
    // May be called again: a later call repeats the first result, and the destructor does not
    // close the handle twice.
    if (handle_ == INVALID_HANDLE_VALUE) return !failed_;
    Flush();
    if (!CloseHandle(handle_)) failed_ = true;
    handle_ = INVALID_HANDLE_VALUE;
    return !failed_;
  }
  // What was written on the disk itself before the file is moved over the
  // user's, so that a power cut never leaves it empty.
  void SyncToDisk() {
    // Has to come before Close, since FlushFileBuffers needs the open handle. On a closed one it
    // does nothing.
    if (handle_ == INVALID_HANDLE_VALUE) return;
    Flush();
    if (!failed_ && !FlushFileBuffers(handle_)) failed_ = true;
  }

  bool failed_ = false;

 private:
  static constexpr std::size_t kBufferSize = 1 << 18;

  void Flush() {
    if (used_ == 0) return;
    if (handle_ != INVALID_HANDLE_VALUE && !failed_) WriteThrough(buffer_.get(), used_);
    // Emptied even when the bytes could not be written: failed_ then stands, and nothing later is
    // sent to the file.
    used_ = 0;
  }
  void WriteThrough(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0 && !failed_) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD n = 0;
      // A write that succeeds with no byte taken counts as a failure, or the loop would not end.
      if (!WriteFile(handle_, bytes, want, &n, nullptr) || n == 0) {
        failed_ = true;
      } else {
        bytes += n;
        size -= n;
      }
    }
  }

  HANDLE handle_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t used_ = 0;
};

// Written to `temporary`, moved over `destination` on Commit. `listed` is
// the name the interruption list knows the staged file by.
class MovedOutput final : public HandleOutput {
 public:
  MovedOutput(HANDLE handle, std::wstring temporary, std::wstring destination, std::string listed)
      : HandleOutput(handle),
        temporary_(std::move(temporary)),
        destination_(std::move(destination)),
        listed_(std::move(listed)) {}
  ~MovedOutput() override {
    if (!committed_) {
      // The handle is closed first, so that the file is gone as soon as it is deleted. Forget
      // comes last: an interruption before it still finds the name listed, and removing a missing
      // file does no harm.
      Close();
      DeleteFileW(temporary_.c_str());
      Forget(listed_);
    }
  }

  bool Prepare() override {
    // Runs once when it succeeds. After a failure another call finds the handle closed and failed_
    // set, and gives false again.
    if (!prepared_) {
      SyncToDisk();
      prepared_ = Close();
    }
    return prepared_;
  }
  bool Commit() override {
    if (committed_) return true;
    if (!Prepare()) return false;
    // Placed and no longer a leftover in one step, as an interruption sees it.
    InterruptionsHeldOff held;
    // Without a flag that allows copying, the move has to stay on one volume, which CreateBeside
    // sees to. When it fails, committed_ stays false: Commit may be tried again, and otherwise the
    // destructor removes the staged file.
    if (!MoveFileExW(temporary_.c_str(), destination_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
    // Takes the list's lock a second time on this thread, which works because that mutex is
    // recursive.
    Forget(listed_);
    committed_ = true;
    return true;
  }

 private:
  std::wstring temporary_;
  std::wstring destination_;
  std::string listed_;
  bool prepared_ = false;
  bool committed_ = false;
};

// Eight random bytes in hexadecimal: a name no one can predict.
std::wstring RandomSuffix() {
  static thread_local std::random_device random;
  wchar_t suffix[24];
  // Padded to eight digits each, the two numbers always give 16 characters, a length CreateBeside
  // counts on.
  std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L"%08x%08x", random(), random());
  return suffix;
}

// The folder part of a system path, with its final '\'.
std::wstring FolderOf(const std::wstring& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

// Creates "<folder>\.<name>.<random>" for writing, listed as a leftover of
// an interruption under its UTF-8 name `listed`. The name is cut to leave
// room for the rest when it is near the longest a folder takes.
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateBeside(const std::wstring& target, std::wstring& created, std::string& listed) {
  constexpr std::size_t kLongestName = 255;
  // Two points and 16 digits.
  constexpr std::size_t kAdded = 18;  // the leading point and the suffix
  // In the target's own folder the staged file is on the same volume, so Commit can place it by
  // renaming.
  const std::wstring folder = FolderOf(target);
  // At most 255 - 18 = 237 characters of the name are kept: one of 250 is cut to 237, and the
  // staged name is then exactly 255 long.
  const std::wstring leaf = target.substr(folder.size(), kLongestName - kAdded);
  for (int attempt = 0; attempt < 64; ++attempt) {
    created = folder + L"." + leaf + L"." + RandomSuffix();
    // Held from before the creation until the name is listed; otherwise an interruption between
    // the two would leave the file behind.
    InterruptionsHeldOff held;
    // Others may delete it while it is open: an interruption removes it so.
    const HANDLE handle = CreateFileW(created.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      listed = Utf8FromWide(created);
      RemoveOnInterruption(listed, Leftover::kFile);
    }
    // A name already taken leads to another try with new random digits; any other error would come
    // back the same and ends the search. GetLastError is asked after a failed creation alone, with
    // no call between that could change it.
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// `directory` must end with a separator, as names are appended to it directly. Failures inside are
// not reported one by one: whatever is left makes the final RemoveDirectoryW fail, and that is the
// result.
bool RemoveTree(const std::wstring& directory) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((directory + L"*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = directory + name;
      // A folder that is a reparse point, such as a junction, is not entered: the link is removed
      // below and what it leads to is kept.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        RemoveTree(path + L"\\");
      } else {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
          // DeleteFileW refuses a file marked read-only, so the mark is taken off first.
          SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveDirectoryW(path.c_str());
        } else {
          DeleteFileW(path.c_str());
        }
      }
    } while (FindNextFileW(search, &entry));
    // Closed before the folder is removed, since an open search keeps it in use.
    FindClose(search);
  }
  std::wstring path = directory;
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
  return RemoveDirectoryW(path.c_str()) != 0;
}

// The file's identity: its volume and its index there.
std::optional<BY_HANDLE_FILE_INFORMATION> Identify(const std::wstring& path) {
  // Access 0 asks for the file's facts without reading it, which works even while another program
  // keeps it from being read. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened. Links
  // are followed, so a link and its target have one identity.
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return info;
}

}  // namespace

std::unique_ptr<InputFile> DiskFiles::OpenInput(const std::string& path, std::uint64_t size_limit,
                                                InputFailure& failure) {
  const std::optional<std::wstring> system_path = SystemPath(path);
  if (!system_path) {
    failure = InputFailure::kCannotOpen;
    return nullptr;
  }
  const DWORD attributes = GetFileAttributesW(system_path->c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so it is ruled out before the directory bit is
  // tested. Folders are caught here because CreateFileW would answer "access denied" for them,
  // which would be told as a missing permission.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failure = InputFailure::kNotARegularFile;
    return nullptr;
  }
  const HANDLE handle = CreateFileW(system_path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    switch (GetLastError()) {
      case ERROR_ACCESS_DENIED:
      // Another program holds the file without sharing it: it is there but may not be read now, so
      // it is reported with the permission errors.
      case ERROR_SHARING_VIOLATION:
        failure = InputFailure::kNoPermission;
        break;
      case ERROR_FILENAME_EXCED_RANGE:
        failure = InputFailure::kNameTooLong;
        break;
      default:
        failure = InputFailure::kCannotOpen;
    }
    return nullptr;
  }
  LARGE_INTEGER size;
  // A pipe or a device can be opened by name as well; the type of the handle tells it from a file
  // on a disk.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    failure = InputFailure::kNotARegularFile;
    return nullptr;
  }
  if (static_cast<std::uint64_t>(size.QuadPart) > size_limit) {
    CloseHandle(handle);
    failure = InputFailure::kTooLarge;
    return nullptr;
  }
  // The input owns the handle from here on; the refusals above had to close it themselves.
  return std::make_unique<HandleInput>(handle, static_cast<std::uint64_t>(size.QuadPart));
}

std::unique_ptr<StagedOutput> DiskFiles::StageOutput(const std::string& path) {
  // A path that ends with a separator names a folder, not a file to write.
  if (path.empty() || IsReservedPath(path) || IsSeparator(static_cast<wchar_t>(path.back()))) return nullptr;
  const std::optional<std::wstring> target = SystemPath(path);
  // Asked again once resolved: "a/nul/." ends with "." as given, but comes out as a path to "nul"
  // or as a device path.
  if (!target || target->starts_with(L"\\\\.\\") || IsReservedName(LeafOf(*target))) return nullptr;
  const DWORD attributes = GetFileAttributesW(target->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return nullptr;
  std::wstring temporary;
  std::string listed;
  const HANDLE handle = CreateBeside(*target, temporary, listed);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<MovedOutput>(handle, temporary, *target, listed);
}

std::unique_ptr<OutputFile> DiskFiles::CreateWorkFile(const std::string& path) {
  if (IsReservedPath(path)) return nullptr;
  const std::optional<std::wstring> system_path = SystemPath(path);
  if (!system_path) return nullptr;
  // Deletable while open, as the work directory is removed with it on an interruption.
  const HANDLE handle = CreateFileW(system_path->c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // The handle shares deletion but not reading, and Finish keeps it open. The output must
  // therefore be destroyed or committed before OpenInput can read the file; until then that fails
  // with a sharing violation.
  return std::make_unique<HandleOutput>(handle);
}

bool DiskFiles::RemoveFile(const std::string& path) {
  const std::optional<std::wstring> system_path = SystemPath(path);
  return system_path && DeleteFileW(system_path->c_str()) != 0;
}

std::optional<std::string> DiskFiles::CreateWorkDirectory(const std::string& parent) {
  std::string folder = parent;
  if (folder.empty() || !IsSeparator(static_cast<wchar_t>(folder.back()))) folder += '/';
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string name = folder + "ustconv-" + Utf8FromWide(RandomSuffix());
    const std::optional<std::wstring> system_path = SystemPath(name);
    if (!system_path) return std::nullopt;
    // The folder's permissions come from TEMP's, which are the user's own.
    InterruptionsHeldOff held;
    if (CreateDirectoryW(system_path->c_str(), nullptr)) {
      // Listed under the very string that is returned, final '/' included: RemoveWorkDirectory
      // passes its argument to Forget, which matches the text exactly.
      RemoveOnInterruption(name + "/", Leftover::kDirectory);
      return name + "/";
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

bool DiskFiles::RemoveWorkDirectory(const std::string& path) {
  const std::optional<std::wstring> system_path = SystemPath(path);
  if (!system_path) return false;
  std::wstring directory = *system_path;
  if (directory.empty() || !IsSeparator(directory.back())) directory += L'\\';
  // Not half removed by this thread while an interruption removes the rest.
  InterruptionsHeldOff held;
  const bool removed = RemoveTree(directory);
  // Taken off the list whether or not the removal succeeded, so an interruption does not try it
  // again.
  Forget(path);
  return removed;
}

bool DiskFiles::SameFile(const std::string& first, const std::string& second) {
  const std::optional<std::wstring> a = SystemPath(first);
  const std::optional<std::wstring> b = SystemPath(second);
  // With no system form for one of them there is nothing to ask the system, so the texts decide.
  if (!a || !b) return first == second;
  const auto first_info = Identify(*a);
  const auto second_info = Identify(*b);
  // Two hard links to one file, or a path through a junction, differ in name but agree in volume
  // and index.
  if (first_info && second_info) {
    return first_info->dwVolumeSerialNumber == second_info->dwVolumeSerialNumber &&
           first_info->nFileIndexHigh == second_info->nFileIndexHigh &&
           first_info->nFileIndexLow == second_info->nFileIndexLow;
  }
  // Not both there: the same name once resolved, whatever the case of its letters.
  return CompareStringOrdinal(a->c_str(), static_cast<int>(a->size()), b->c_str(), static_cast<int>(b->size()),
                              TRUE) == CSTR_EQUAL;
}

std::vector<std::string> DiskFiles::NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  const std::optional<std::wstring> system_path = SystemPath(directory.empty() ? std::string(".") : directory);
  if (!system_path) return names;
  std::wstring pattern = *system_path;
  if (!IsSeparator(pattern.back())) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  // A folder that is missing or cannot be listed gives an empty list, not an error.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = entry.cFileName;
    // The view lies in `entry`, which the next FindNextFileW overwrites, so the name is converted
    // to a string of its own first.
    if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

bool DiskFiles::Exists(const std::string& path) {
  const std::optional<std::wstring> system_path = SystemPath(path);
  return system_path && GetFileAttributesW(system_path->c_str()) != INVALID_FILE_ATTRIBUTES;
}

FileFacts DiskFiles::Examine(const std::string& path) {
  FileFacts facts;
  facts.resolved = path;
  // Decided by the name alone, without asking the system: "nul.txt" is a device in whatever folder
  // it is written.
  if (IsReservedPath(path)) {
    facts.kind = FileKind::kOther;
    return facts;
  }
  const std::optional<std::wstring> system_path = SystemPath(path);
  // A path with no system form is reported with the defaults, as missing and not read-only.
  if (!system_path) return facts;
  if (system_path->starts_with(L"\\\\.\\")) {
    facts.kind = FileKind::kOther;
    return facts;
  }
  const DWORD attributes = GetFileAttributesW(system_path->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory : FileKind::kRegular;
  return facts;
}

bool DiskFiles::CreateExclusively(const std::string& path) {
  if (IsReservedPath(path)) return false;
  const std::optional<std::wstring> system_path = SystemPath(path);
  if (!system_path) return false;
  // CREATE_NEW makes the test and the creation a single operation of the system. The handle is
  // closed at once, and the empty file left behind keeps the name taken.
  const HANDLE handle =
      CreateFileW(system_path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace ustconv
