#include "base/files.h"

#include "base/file_names.h"

// The calls to the system are Unix calls here; files_windows.cpp makes the
// same promises with Windows' own.
#ifndef _WIN32
#include <fcntl.h>
#include <locale.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vodeza {

std::vector<std::string_view> SplitLineViews(std::string_view contents, size_t max_lines) {
  std::vector<std::string_view> lines;
  // CR and LF never occur inside a Big5 character, so searching bytes is safe.
  const char* p = contents.data();
  const char* const end = p + contents.size();
  while (p < end && lines.size() < max_lines) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
    if (cr != nullptr) {
      lines.emplace_back(p, static_cast<size_t>(cr - p));
      p = cr + 1;
      if (p < end && *p == '\n') ++p;
    } else {
      lines.emplace_back(p, static_cast<size_t>(stop - p));
      p = lf ? lf + 1 : end;
    }
  }
  return lines;
}

Lines SplitLines(std::string_view contents, size_t max_lines) {
  const std::vector<std::string_view> views = SplitLineViews(contents, max_lines);
  return Lines(views.begin(), views.end());
}

namespace {

// Links followed from one name before giving up, as the system does (ELOOP).
constexpr int kMaxLinkHops = 40;

}  // namespace

// Portable: both platform sides follow links and compare names this way.
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) throw std::system_error(error.value(), std::generic_category(), path.string());
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw std::system_error(ELOOP, std::generic_category(), path.string());
}

std::filesystem::path NormalisedName(const std::filesystem::path& path) {
  std::filesystem::path followed = path;
  try {
    followed = FollowLinks(path);
  } catch (const std::system_error&) {
    // A loop of links: compared by its own name.
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(followed, error);
  if (error) absolute = followed;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

OutputFiles::OutputFiles() = default;

OutputFiles::~OutputFiles() {
  for (const std::unique_ptr<Staged>& file : files_) DiscardOutput(*file);
  if (committed_) return;
  for (const std::filesystem::path& folder : made_folders_) {
    std::error_code error;
    std::filesystem::remove(folder, error);  // only while it is empty
  }
}

void OutputFiles::MakeFolder(const std::filesystem::path& folder) {
  // The folders that are missing, the innermost first, as they are removed.
  std::filesystem::path missing = folder;
  for (;;) {
    std::error_code error;
    if (std::filesystem::exists(missing, error) || error) break;
    made_folders_.push_back(missing);
    if (!missing.has_parent_path() || missing.parent_path() == missing) break;
    missing = missing.parent_path();
  }
  std::filesystem::create_directories(folder);
}

void OutputFiles::Add(const std::filesystem::path& path, std::string_view bytes) {
  files_.push_back(StageOutput(path, bytes));
}

void OutputFiles::Commit() {
  for (const std::unique_ptr<Staged>& file : files_) {
    if (file->Temporary.empty()) PlaceOutput(*file);
  }
  for (const std::unique_ptr<Staged>& file : files_) {
    if (!file->Temporary.empty()) PlaceOutput(*file);
  }
  committed_ = true;
}

void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes) {
  OutputFiles files;
  files.Add(path, bytes);
  files.Commit();
}

#ifndef _WIN32
namespace {

// Bytes asked of the system per read of a file of unknown size.
constexpr size_t kReadChunk = 64 * 1024;

[[noreturn]] void Fail(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), path.string());
}

bool IsStandardInput(const std::filesystem::path& path) {
  return path.native() == kStandardInputName;
}

// A file descriptor closed on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
  ~Descriptor() {
    if (owned_ && fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, for the error close reports (a delayed write error).
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return owned_ && fd >= 0 ? close(fd) : 0;
  }

 private:
  int fd_;
  bool owned_;
};

// Writes every byte at the descriptor's position; the system's error otherwise.
int WriteAll(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

// Writes into a file that is not replaced: a device, a FIFO, or a regular
// file whose folder takes no temporary file. `fd` is open for writing.
void WriteInPlace(Descriptor& fd, bool regular, const std::filesystem::path& path,
                  std::string_view bytes) {
  if (const int error = WriteAll(fd.get(), bytes)) Fail(error, path);
  if (regular) {
    // The new content was written over the old from its start; what is left
    // of a longer old content goes only now.
    if (ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) Fail(errno, path);
    if (fsync(fd.get()) != 0) Fail(errno, path);
  }
  if (fd.Close() != 0) Fail(errno, path);
}

// Writes `bytes` to a new temporary file beside `file.Target`, synced, with
// the permissions of the file it is to replace (a new file gets the usual
// ones), and names it in `file.Temporary`. Returns 0 when done; the system's
// reason, having left nothing behind, when the folder takes no new file (a
// folder the user may not write).
int WriteTemporary(OutputFiles::Staged& file, std::string_view bytes) {
  const std::filesystem::path& target = file.Target;
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int temp_fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (temp_fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) return errno;
    Fail(errno, file.Path);
  }
  Descriptor fd(temp_fd);
  const std::filesystem::path temp = pattern;
  auto abandon = [&](int error) {
    fd.Close();
    unlink(temp.c_str());
    Fail(error, file.Path);
  };
  struct stat old {};
  if (stat(target.c_str(), &old) == 0) {
    fchmod(fd.get(), old.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd.get(), 0666 & ~mask);
  }
  if (const int error = WriteAll(fd.get(), bytes)) abandon(error);
  if (fsync(fd.get()) != 0) abandon(errno);
  if (fd.Close() != 0) abandon(errno);
  file.Temporary = temp;
  return 0;
}

// Overwrites the file a staged file stands for with `bytes`.
void Overwrite(const OutputFiles::Staged& file, std::string_view bytes) {
  Descriptor fd(open(file.Target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) Fail(errno, file.Path);
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) Fail(errno, file.Path);
  WriteInPlace(fd, S_ISREG(status.st_mode), file.Path, bytes);
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, size_t max_bytes) {
  const bool standard_input = IsStandardInput(path);
  const std::filesystem::path name = standard_input ? "standard input" : path;
  Descriptor fd(standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC),
                !standard_input);
  if (fd.get() < 0) Fail(errno, name);
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) Fail(errno, name);
  if (S_ISDIR(status.st_mode)) Fail(EISDIR, name);
  std::string bytes;
  // A regular file is read into room for the size it says it has.
  size_t expected = 0;
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    if (static_cast<unsigned long long>(status.st_size) > max_bytes) Fail(EFBIG, name);
    expected = static_cast<size_t>(status.st_size);
    bytes.reserve(expected);
    PrefaultBlock(bytes.data(), expected);
  }
  // Read to the end, whatever the file says its size is (a pipe, a device, a
  // file that grows), but never more than one byte past the maximum.
  const size_t limit = max_bytes == SIZE_MAX ? max_bytes : max_bytes + 1;
  while (bytes.size() < limit) {
    if (expected != 0 && bytes.size() >= expected) {
      // The size is read: a small read tells whether more follows, so that
      // reaching the end never costs a larger copy of the file.
      char probe[512];
      const ssize_t n = read(fd.get(), probe, std::min(sizeof probe, limit - bytes.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(errno, name);
      if (n == 0) return bytes;
      bytes.append(probe, static_cast<size_t>(n));
      expected = 0;  // it grows: read on in chunks
      continue;
    }
    const size_t room = bytes.capacity() - bytes.size();
    const size_t want = std::min(std::max(kReadChunk, room), limit - bytes.size());
    const size_t old_size = bytes.size();
    bytes.resize(old_size + want);
    const ssize_t n = read(fd.get(), bytes.data() + old_size, want);
    if (n < 0) {
      const int error = errno;
      bytes.resize(old_size);
      if (error == EINTR) continue;
      Fail(error, name);
    }
    bytes.resize(old_size + static_cast<size_t>(n));
    if (n == 0) return bytes;
  }
  Fail(EFBIG, name);
}

Bytes MapFileBytes(const std::filesystem::path& path, size_t max_bytes) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Below this a copy costs less than a mapping.
  constexpr off_t kMapAtLeast = off_t{256} << 10;
  // Asked of the name first, so that a FIFO or a device is opened once only,
  // by the reading below.
  struct stat named {};
  if (!IsStandardInput(path) && stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
      named.st_size >= kMapAtLeast) {
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC), true);
    if (fd.get() < 0) Fail(errno, path);
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) Fail(errno, path);
    if (S_ISREG(status.st_mode) && status.st_size >= kMapAtLeast) {
      if (static_cast<unsigned long long>(status.st_size) > max_bytes) Fail(EFBIG, path);
      const auto size = static_cast<size_t>(status.st_size);
      void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
      if (mapped != MAP_FAILED) {
        std::shared_ptr<const void> keeper(
            mapped, [size](const void* begin) { munmap(const_cast<void*>(begin), size); });
        return Bytes(std::move(keeper), std::string_view(static_cast<const char*>(mapped), size));
      }
    }
  }
#endif
  return ReadFileBytes(path, max_bytes);
}

std::unique_ptr<OutputFiles::Staged> StageOutput(const std::filesystem::path& path,
                                                 std::string_view bytes) {
  auto file = std::make_unique<OutputFiles::Staged>();
  file->Path = path;
  file->Target = FollowLinks(path);
  struct stat status {};
  if (stat(file->Target.c_str(), &status) != 0) {
    if (errno != ENOENT) Fail(errno, path);
    if (const int error = WriteTemporary(*file, bytes)) Fail(error, path);
    return file;
  }
  if (S_ISDIR(status.st_mode)) Fail(EISDIR, path);
  if (!S_ISREG(status.st_mode)) {
    // A device or a FIFO is opened only when it is written: a FIFO's opening
    // waits for its reader.
    file->Bytes = bytes;
    return file;
  }
  // Opening for writing (without truncating) asks the system whether this
  // user may write the file: a read-only file is refused here, unchanged,
  // though its folder would take a new file under its name.
  Descriptor fd(open(file->Target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) Fail(errno, path);
  if (WriteTemporary(*file, bytes) != 0) file->Bytes = bytes;
  return file;
}

void PlaceOutput(OutputFiles::Staged& file) {
  if (file.Temporary.empty()) {
    Overwrite(file, file.Bytes);
    return;
  }
  if (rename(file.Temporary.c_str(), file.Target.c_str()) == 0) {
    file.Temporary.clear();
    return;
  }
  const int error = errno;
  if (error != EACCES && error != EPERM) Fail(error, file.Path);
  // Another user's file in a sticky folder such as /tmp: this user may write
  // it but not replace it.
  const std::string bytes = ReadFileBytes(file.Temporary);
  DiscardOutput(file);
  Overwrite(file, bytes);
}

void DiscardOutput(OutputFiles::Staged& file) noexcept {
  if (file.Temporary.empty()) return;
  unlink(file.Temporary.c_str());
  file.Temporary.clear();
}

void CheckOutputFile(const std::filesystem::path& path) {
  const std::filesystem::path target = FollowLinks(path);
  struct stat status {};
  if (stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) Fail(EISDIR, path);
    if (S_ISREG(status.st_mode) && access(target.c_str(), W_OK) != 0) Fail(errno, path);
    return;
  }
  if (errno != ENOENT) Fail(errno, path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  if (stat(folder.c_str(), &status) != 0) Fail(errno, path);
  if (!S_ISDIR(status.st_mode)) Fail(ENOTDIR, path);
  if (access(folder.c_str(), W_OK | X_OK) != 0) Fail(errno, path);
}

void CheckOutputFolder(const std::filesystem::path& folder,
                       const std::vector<std::filesystem::path>& files) {
  // The folder, or the nearest one above it that exists, in which the
  // missing ones are to be made.
  std::filesystem::path existing = folder;
  struct stat status {};
  while (stat(existing.c_str(), &status) != 0) {
    if (errno != ENOENT) Fail(errno, folder);
    const std::filesystem::path above = existing.has_parent_path() ? existing.parent_path() : ".";
    if (above == existing) Fail(ENOENT, folder);
    existing = above;
  }
  if (!S_ISDIR(status.st_mode)) Fail(ENOTDIR, folder);
  if (existing != folder) {
    if (access(existing.c_str(), W_OK | X_OK) != 0) Fail(errno, folder);
    return;
  }
  for (const std::filesystem::path& file : files) CheckOutputFile(folder / file);
}

bool SameOutputFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat status_a {};
  struct stat status_b {};
  const bool exists_a = stat(a.c_str(), &status_a) == 0;
  const bool exists_b = stat(b.c_str(), &status_b) == 0;
  if (exists_a && exists_b) {
    return status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino &&
           !S_ISCHR(status_a.st_mode);
  }
  if (exists_a != exists_b) return false;
  return NormalisedName(a) == NormalisedName(b);
}

void WriteStandardOutput(std::string_view bytes) {
  if (const int error = WriteAll(STDOUT_FILENO, bytes)) Fail(error, "standard output");
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void EndAfterBrokenPipe() {
  signal(SIGPIPE, SIG_DFL);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);
}

void MakeFolder(const std::filesystem::path& path) { std::filesystem::create_directories(path); }

std::string BytesWrittenThroughFile(
    const std::function<void(const std::filesystem::path&)>& write) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string name = (folder / "vodeza-XXXXXX").string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) Fail(errno, folder);
  close(descriptor);
  struct Remove {
    const std::string& Name;
    ~Remove() { unlink(Name.c_str()); }
  } remove{name};
  write(name);
  return ReadFileBytes(name);
}

unsigned ProcessorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void RunOnThreads(unsigned threads, const std::function<void()>& work) {
  // A new thread starts in the floating-point environment of the thread that
  // makes it (pthread_create), so it computes as this one does.
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(work);
  work();
  for (std::thread& thread : others) thread.join();
}

#endif  // _WIN32

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

LocalTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

long double ReadLongDouble(std::string text) {
#ifdef _WIN32
  // MinGW-w64 has no strtold_l; its strtold rounds correctly to the 80-bit
  // format and reads the locale's decimal point, which the text takes.
  const char point = *std::localeconv()->decimal_point;
  for (char& c : text) {
    if (c == '.') c = point;
  }
  return std::strtold(text.c_str(), nullptr);
#else
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtold_l(text.c_str(), nullptr, c_locale);
#endif
}

std::string JoinCrLf(const Lines& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  PrefaultBlock(bytes.data(), size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

#ifndef _WIN32
void PrefaultBlock(void* begin, size_t size) {
#ifdef MADV_POPULATE_WRITE
  // Below this, the block is likely to lie in memory already in use.
  constexpr size_t kLargeBlock = size_t{256} << 10;
  if (size < kLargeBlock) return;
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(begin) + size) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)size;
#endif
}

void ReserveLargeHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr size_t kHugePage = size_t{2} << 20;
  constexpr int kReserve = 64 << 20;
  // Every block below this from the heap, and freed memory kept there.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, kReserve);
  // A block larger than what is left makes the heap grow by the reserve.
  // Freed, it goes back to the top of the heap, which keeps the reserve.
  void* const block = malloc(kHugePage);
  if (!block) return;
  const auto first = reinterpret_cast<uintptr_t>(block);
  free(block);
  const auto begin = (first + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  if (end <= begin) return;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  // The heap up to the first 2 MB boundary stays in small pages: the blocks
  // that follow would take their first megabytes there, a fault for every
  // page. It is held by a block that is never written or freed, so they
  // begin at the boundary.
  constexpr uintptr_t kChunkHeader = 2 * sizeof(size_t);
  [[maybe_unused]] static void* volatile below_boundary = nullptr;
  if (begin - first > 2 * kChunkHeader) below_boundary = malloc(begin - first - 2 * kChunkHeader);
#endif
}
#endif  // _WIN32

}  // namespace vodeza
