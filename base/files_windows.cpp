// The Windows side of files in and out (base/files.h), built instead of the
// Unix calls of files.cpp. Paths are wide strings, given to the system's wide
// calls as they are, so a folder or file of any name is reached.
//
// A regular file is replaced as on Unix: the bytes go to a temporary file in
// its folder, which MoveFileExW then puts in its place in one step (Windows'
// rename refuses an existing target). A read-only file is refused and left as
// it is; a file in a folder that takes no new file is overwritten in place.
// A device (NUL, CON, COM1) or a pipe is written straight into. Symbolic links
// are followed as on Unix; Windows has no FIFOs or sticky folders. Errors are
// given as the C library's error numbers, as on Unix, so that callers test
// one set of reasons (ENOENT, EACCES, ENOSPC, EPIPE).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/file_names.h"
#include "base/files.h"

namespace vodeza {
namespace {

// Bytes asked of the system per read.
constexpr size_t kReadChunk = 64 * 1024;
// Temporary names tried in a folder before giving up.
constexpr int kTemporaryNameTries = 100;

[[noreturn]] void Fail(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), path.string());
}

// The C library's error number for a Windows error.
int ErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

[[noreturn]] void FailWithLastError(const std::filesystem::path& path) {
  Fail(ErrorNumber(GetLastError()), path);
}

bool IsStandardInput(const std::filesystem::path& path) {
  return path.native() == std::filesystem::path(kStandardInputName).native();
}

// A handle closed on every path out.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // Closes the handle held and holds `handle`.
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Stops holding the handle, which the caller closes.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes now; false (GetLastError set) when closing failed.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// Writes every byte at the handle's position; the Windows error otherwise.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(handle, bytes.data() + written, want, &n, nullptr)) return GetLastError();
    written += n;
  }
  return ERROR_SUCCESS;
}

// Writes into a file that is not replaced: a device, a pipe, or a regular
// file whose folder takes no temporary file.
void WriteInPlace(Handle& handle, bool regular, const std::filesystem::path& path,
                  std::string_view bytes) {
  if (const DWORD error = WriteAll(handle.get(), bytes)) Fail(ErrorNumber(error), path);
  if (regular) {
    // What is left of a longer old content goes only now.
    if (!SetEndOfFile(handle.get())) FailWithLastError(path);
    if (!FlushFileBuffers(handle.get())) FailWithLastError(path);
  }
  if (!handle.Close()) FailWithLastError(path);
}

// Writes `bytes` to a new temporary file beside `file.Target`, flushed, and
// names it in `file.Temporary`. Returns 0 when done; EACCES, having left
// nothing behind, when the folder takes no new file.
int WriteTemporary(OutputFiles::Staged& file, std::string_view bytes) {
  const std::filesystem::path& target = file.Target;
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::filesystem::path temp;
  Handle handle(INVALID_HANDLE_VALUE);
  const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < kTemporaryNameTries && !handle.valid(); ++attempt) {
    wchar_t suffix[16];
    swprintf(suffix, 16, L".%08x", seed + static_cast<unsigned>(attempt) * 2654435761u);
    temp = dir / (L"." + target.filename().native() + suffix);
    handle.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return EACCES;
      Fail(ErrorNumber(error), file.Path);
    }
  }
  if (!handle.valid()) Fail(EEXIST, file.Path);
  auto abandon = [&](DWORD error) {
    handle.Close();
    DeleteFileW(temp.c_str());
    Fail(ErrorNumber(error), file.Path);
  };
  if (const DWORD error = WriteAll(handle.get(), bytes)) abandon(error);
  if (!FlushFileBuffers(handle.get())) abandon(GetLastError());
  if (!handle.Close()) abandon(GetLastError());
  file.Temporary = temp;
  return 0;
}

// Overwrites the file a staged file stands for with `bytes`: through the
// handle kept since staging for a device or a pipe, else opened now.
void Overwrite(OutputFiles::Staged& file, std::string_view bytes) {
  if (file.Held) {
    const DWORD error = WriteAll(static_cast<HANDLE>(file.Held.get()), bytes);
    file.Held.reset();  // closes it
    if (error) Fail(ErrorNumber(error), file.Path);
    return;
  }
  Handle handle(CreateFileW(file.Target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) FailWithLastError(file.Path);
  WriteInPlace(handle, GetFileType(handle.get()) == FILE_TYPE_DISK, file.Path, bytes);
}

// The identity of an existing file: volume and file index. False when it
// cannot be opened (a missing file).
bool FileIdentity(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info,
                  DWORD& type) {
  Handle handle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return false;
  type = GetFileType(handle.get());
  if (type != FILE_TYPE_DISK) return true;
  return GetFileInformationByHandle(handle.get(), &info) != 0;
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, size_t max_bytes) {
  const bool standard_input = IsStandardInput(path);
  const std::filesystem::path name = standard_input ? "standard input" : path;
  Handle owned(INVALID_HANDLE_VALUE);
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (!standard_input) {
    owned.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!owned.valid()) FailWithLastError(name);
    handle = owned.get();
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      Fail(EISDIR, name);
    }
  }
  std::string bytes;
  // A file on disk is read into room for the size it says it has.
  size_t expected = 0;
  LARGE_INTEGER size{};
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) && size.QuadPart > 0) {
    if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) Fail(EFBIG, name);
    expected = static_cast<size_t>(size.QuadPart);
    bytes.reserve(expected);
  }
  const size_t limit = max_bytes == SIZE_MAX ? max_bytes : max_bytes + 1;
  while (bytes.size() < limit) {
    if (expected != 0 && bytes.size() >= expected) {
      // The size is read: a small read tells whether more follows, so that
      // reaching the end never costs a larger copy of the file.
      char probe[512];
      DWORD n = 0;
      if (!ReadFile(handle, probe, static_cast<DWORD>(std::min(sizeof probe, limit - bytes.size())),
                    &n, nullptr)) {
        FailWithLastError(name);
      }
      if (n == 0) return bytes;
      bytes.append(probe, n);
      expected = 0;  // it grows: read on in chunks
      continue;
    }
    const size_t want = std::min({std::max(kReadChunk, bytes.capacity() - bytes.size()),
                                  limit - bytes.size(), size_t{1} << 30});
    const size_t old_size = bytes.size();
    bytes.resize(old_size + want);
    DWORD n = 0;
    if (!ReadFile(handle, bytes.data() + old_size, static_cast<DWORD>(want), &n, nullptr)) {
      const DWORD error = GetLastError();
      bytes.resize(old_size);
      // The writer of a pipe closed it: the end of the input.
      if (error == ERROR_BROKEN_PIPE) return bytes;
      Fail(ErrorNumber(error), name);
    }
    bytes.resize(old_size + n);
    if (n == 0) return bytes;
  }
  Fail(EFBIG, name);
}

std::unique_ptr<OutputFiles::Staged> StageOutput(const std::filesystem::path& path,
                                                 std::string_view bytes) {
  auto file = std::make_unique<OutputFiles::Staged>();
  file->Path = path;
  file->Target = FollowLinks(path);
  const DWORD attributes = GetFileAttributesW(file->Target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) Fail(ErrorNumber(error), path);
    if (const int reason = WriteTemporary(*file, bytes)) Fail(reason, path);
    return file;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(EISDIR, path);
  // Opening for writing asks the system whether this user may write the
  // file: a read-only file is refused here, unchanged.
  Handle handle(CreateFileW(file->Target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) FailWithLastError(path);
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    // A device or a pipe stays open until it is written: a pipe's server
    // may take one client only.
    HANDLE kept = handle.Release();
    file->Held = std::shared_ptr<void>(kept, [](void* h) { CloseHandle(static_cast<HANDLE>(h)); });
    file->Bytes = bytes;
    return file;
  }
  // Closed before the move that replaces the file, as Windows will not
  // replace an open file opened without delete sharing.
  handle.Close();
  if (WriteTemporary(*file, bytes) != 0) file->Bytes = bytes;
  return file;
}

void PlaceOutput(OutputFiles::Staged& file) {
  if (file.Temporary.empty()) {
    Overwrite(file, file.Bytes);
    return;
  }
  if (MoveFileExW(file.Temporary.c_str(), file.Target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    file.Temporary.clear();
    return;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_ACCESS_DENIED) Fail(ErrorNumber(error), file.Path);
  // A file this user may write but not replace.
  const std::string bytes = ReadFileBytes(file.Temporary);
  DiscardOutput(file);
  Overwrite(file, bytes);
}

void DiscardOutput(OutputFiles::Staged& file) noexcept {
  if (file.Temporary.empty()) return;
  DeleteFileW(file.Temporary.c_str());
  file.Temporary.clear();
}

void CheckOutputFile(const std::filesystem::path& path) {
  const std::filesystem::path target = FollowLinks(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(EISDIR, path);
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail(EACCES, path);
    return;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) Fail(ErrorNumber(error), path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const DWORD folder_attributes = GetFileAttributesW(folder.c_str());
  if (folder_attributes == INVALID_FILE_ATTRIBUTES) FailWithLastError(path);
  if (!(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(ENOTDIR, path);
}

void CheckOutputFolder(const std::filesystem::path& folder,
                       const std::vector<std::filesystem::path>& files) {
  // The folder, or the nearest one above it that exists, in which the
  // missing ones are to be made.
  std::filesystem::path existing = folder;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  while ((attributes = GetFileAttributesW(existing.c_str())) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      Fail(ErrorNumber(error), folder);
    }
    const std::filesystem::path above = existing.has_parent_path() ? existing.parent_path() : ".";
    if (above == existing) Fail(ENOENT, folder);
    existing = above;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(ENOTDIR, folder);
  if (existing != folder) return;
  for (const std::filesystem::path& file : files) CheckOutputFile(folder / file);
}

bool SameOutputFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  BY_HANDLE_FILE_INFORMATION info_a{};
  BY_HANDLE_FILE_INFORMATION info_b{};
  DWORD type_a = FILE_TYPE_UNKNOWN;
  DWORD type_b = FILE_TYPE_UNKNOWN;
  const bool exists_a = FileIdentity(a, info_a, type_a);
  const bool exists_b = FileIdentity(b, info_b, type_b);
  if (exists_a && exists_b) {
    // A device takes every write, so two names of one are not one output.
    if (type_a != FILE_TYPE_DISK || type_b != FILE_TYPE_DISK) return false;
    return info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber &&
           info_a.nFileIndexHigh == info_b.nFileIndexHigh &&
           info_a.nFileIndexLow == info_b.nFileIndexLow;
  }
  if (exists_a != exists_b) return false;
  return NormalisedName(a) == NormalisedName(b);
}

void WriteStandardOutput(std::string_view bytes) {
  // Byte for byte: the C library's text mode would turn every LF into CR LF.
  std::fflush(stdout);
  if (const DWORD error = WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes)) {
    Fail(ErrorNumber(error), "standard output");
  }
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void EndAfterBrokenPipe() {
  // Windows has no broken-pipe signal: end quietly with the status a shell
  // gives a program that signal ended.
  std::fflush(stderr);
  std::_Exit(128 + 13);
}

void MakeFolder(const std::filesystem::path& path) { std::filesystem::create_directories(path); }

std::string BytesWrittenThroughFile(
    const std::function<void(const std::filesystem::path&)>& write) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) Fail(ErrorNumber(GetLastError()), "temporary folder");
  wchar_t name[MAX_PATH + 1];
  // GetTempFileNameW makes the file, under a name no other file has.
  if (GetTempFileNameW(folder, L"vdz", 0, name) == 0) {
    Fail(ErrorNumber(GetLastError()), std::filesystem::path(folder));
  }
  const std::filesystem::path path(name);
  struct Remove {
    const std::filesystem::path& Path;
    ~Remove() { DeleteFileW(Path.c_str()); }
  } remove{path};
  write(path);
  return ReadFileBytes(path);
}

unsigned ProcessorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void RunOnThreads(unsigned threads, const std::function<void()>& work) {
  // A new thread starts with the x87 unit rounding to 53 bits, not to the 64
  // of the long double: each takes this thread's floating-point environment
  // before it computes.
  std::fenv_t environment;
  std::fegetenv(&environment);
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) {
    others.emplace_back([&] {
      std::fesetenv(&environment);
      work();
    });
  }
  work();
  for (std::thread& thread : others) thread.join();
}

// Windows commits a block's pages as they are written; nothing to ready.
void PrefaultBlock(void*, size_t) {}

Bytes MapFileBytes(const std::filesystem::path& path, size_t max_bytes) {
  return ReadFileBytes(path, max_bytes);
}

void ReserveLargeHeap() {}

}  // namespace vodeza
