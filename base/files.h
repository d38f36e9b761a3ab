// Files in and out: reading a whole file under a size cap, splitting text into
// lines, and writing the files the program produces (report, graph data,
// exports, pictures) so that a failed write never loses an existing file;
// with them the few other calls the program makes to the system (making a
// folder, the number of processors, work on several threads), so that the
// rest of the code builds unchanged for Unix and for Windows.
//
// Every output of every face goes through `WriteOutputFile`, or through
// `OutputFiles` for the several files of one run, which behave as careful
// Unix tools do: a regular file in a writable folder is replaced
// atomically (the bytes go to a temporary file beside it, which is then
// renamed over it); a symbolic link is followed and the file it points to is
// replaced, the link staying a link; a device or a FIFO is written straight
// into, never replaced; an existing file the user may not write is refused and
// left as it is; a writable file in a folder the user may not write is
// overwritten in place. Standard input and output are files too: `-` reads
// standard input, and `WriteStandardOutput` writes with the same care.
//
// Lines end with CR LF, LF or CR; a break after the last line does not make an
// extra line, so two breaks at the end make one empty line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace vodeza {

using Lines = std::vector<std::string>;

// Splits file contents into lines, keeping at most `max_lines` of them: a
// reader that needs only the first lines need not hold the rest.
Lines SplitLines(std::string_view contents, size_t max_lines = SIZE_MAX);

// The same lines as views into `contents`.
std::vector<std::string_view> SplitLineViews(std::string_view contents,
                                             size_t max_lines = SIZE_MAX);

// The largest file read, far beyond any real data file (10004 lines of a few
// hundred bytes); it also bounds what an endless device such as /dev/zero gives.
inline constexpr size_t kMaxFileBytes = size_t{1} << 30;

// The name that stands for standard input where a file is read, as in most
// Unix tools. A file of that name is still reached as `./-`.
inline constexpr std::string_view kStandardInputName = "-";

// Reads a whole file: a regular file, a pipe, a FIFO, a device, or standard
// input for `-`, each to its end. Throws std::system_error with the system's
// reason when the file cannot be opened or read (EISDIR for a folder), and
// with EFBIG ("File too large") when it holds more than `max_bytes`, before
// reading more than one byte past that.
std::string ReadFileBytes(const std::filesystem::path& path, size_t max_bytes = kMaxFileBytes);

// A file's bytes as ReadFileBytes reads them, with the same errors; a large
// regular file is mapped into memory where the system can, not copied, so
// that reading it costs neither a copy nor fresh memory.
Bytes MapFileBytes(const std::filesystem::path& path, size_t max_bytes = kMaxFileBytes);

// Writes `bytes` to `path` as the header describes. Throws std::system_error
// with the system's reason and the path; an existing file is then left whole,
// except when it had to be overwritten in place and the write itself failed.
// The one file of an OutputFiles.
void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes);

// Checks, before anything is written, that `path` can be an output file:
// not a folder (EISDIR), an existing file the user may write (EACCES), or a
// new file in an existing folder (ENOENT, ENOTDIR) that the user may write
// (EACCES; not asked on Windows, whose folders' rights the writing finds).
// Throws std::system_error with the system's reason and the path.
void CheckOutputFile(const std::filesystem::path& path);

// Checks, before anything is written, that `folder` is a folder or can be
// made as one (its nearest folder above that exists is a folder the user may
// write), and that each of `files` in it can be an output file when it
// exists already. Throws as CheckOutputFile does.
void CheckOutputFolder(const std::filesystem::path& folder,
                       const std::vector<std::filesystem::path>& files);

// The files of one run, written all or none. Each file's bytes go to a
// temporary file beside it when they are added (a write that fails, such as
// on a full disk, leaves every file as it was); Commit then puts them all in
// their places. A set destroyed before it is committed removes its temporary
// files and the folders it made, so that nothing is written.
//
// Several files cannot be replaced in one step: Commit writes first the
// files that cannot be replaced but only overwritten (a device, a FIFO, a
// file in a folder that takes no new file), since such a write can fail
// halfway, and only then renames each temporary file over its file, which
// changes only the folder's entry and fails only if the folder is changed
// meanwhile. A rename that fails leaves the files renamed before it new and
// the others as they were.
class OutputFiles {
 public:
  OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();

  // Makes `folder` and every missing folder above it, for files to be added
  // in it. Throws std::system_error with the system's reason and the path.
  void MakeFolder(const std::filesystem::path& folder);

  // Writes `bytes` to a temporary file beside `path`, to be put in its place
  // by Commit (a file that can only be overwritten keeps them until then).
  // Throws std::system_error with the system's reason and the path; the set
  // is then to be left uncommitted.
  void Add(const std::filesystem::path& path, std::string_view bytes);

  // Puts every file added in its place, as the class describes. Throws
  // std::system_error with the system's reason and the path.
  void Commit();

  // A file staged to be put in its place, as both sides of the system calls
  // stage it (base/file_names.h).
  struct Staged;

 private:
  std::vector<std::unique_ptr<Staged>> files_;
  std::vector<std::filesystem::path> made_folders_;  // the outermost last
  bool committed_ = false;
};

// True when writing to `a` and to `b` would write the same file: the same
// file when it exists (also through a link, or under another name of the same
// folder), the same path once links and `.` and `..` are resolved when it does
// not. Two names of one character device (such as /dev/null) are not the
// same output: a device takes every write, so nothing would be lost.
bool SameOutputFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes `bytes` to standard output. Throws std::system_error with the
// system's reason (ENOSPC for a full disk, EPIPE when the reader has gone and
// the broken-pipe signal is ignored).
void WriteStandardOutput(std::string_view bytes);

// Ends the program as the broken-pipe signal does, quietly: for a reader that
// stopped reading early (`| head`), which is no error of this program.
[[noreturn]] void EndAfterBrokenPipe();

// True when standard error is a terminal (a console on Windows), where a
// person watches it: a line of progress is worth showing there, not in a log.
bool StandardErrorIsTerminal();

// Every line followed by CR LF, bytes as they are (code page 950).
std::string JoinCrLf(const Lines& lines);

// Readies the pages of a large block about to be written, in one call to
// the system rather than one fault for each page at its first write: on a
// virtual machine a fault is dear. Only a hint: nothing happens where the
// system has no such call, or for a block of a few pages.
void PrefaultBlock(void* begin, size_t size);

// Readies the heap for a program that is about to build blocks of several
// megabytes and then end: large blocks come from the heap instead of a
// mapping each, the heap is reserved ahead, and the system may back it with
// 2 MB pages, so that a run at the limits takes tens of faults for its
// memory instead of thousands. Called once, first thing, by a program that
// runs analyses and ends; a hint that does nothing where the C library or
// the system has no such calls.
void ReserveLargeHeap();

// The other calls to the system, so that the rest of the program builds
// unchanged wherever these build.

// True when `path` names a regular file (through links); false for anything
// else and for a path that cannot be examined.
bool IsRegularFile(const std::filesystem::path& path);

// `path` made absolute against the working folder; `path` itself when the
// working folder cannot be known.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// The value of an environment variable; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// The local date and time now.
struct LocalTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};
LocalTime LocalTimeNow();

// A decimal number read with '.' as its point, whatever the locale, rounded
// to long double. `text` must already hold a number of the grammar
// [+-]digits[.digits][e[+-]digits].
long double ReadLongDouble(std::string text);

// Makes the folder `path` and every missing folder above it; nothing when it
// is a folder already. Throws std::filesystem::filesystem_error (a
// std::system_error) with the system's reason and the path.
void MakeFolder(const std::filesystem::path& path);

// The bytes a library writes into a file it must be given a name for: a new
// file of the system's folder for temporary files is made (no other program
// can have made it), `write` is called with its path, what it wrote there is
// returned, and the file is removed. Throws std::system_error when the file
// cannot be made or read back.
std::string BytesWrittenThroughFile(const std::function<void(const std::filesystem::path&)>& write);

// The number of processors the program may run on; at least 1.
unsigned ProcessorCount();

// Runs `work` on `threads` threads at once, this one among them, and returns
// when every one has returned. Each thread computes in the floating-point
// environment of this one: every figure rests on the 80-bit long double,
// whichever thread computes it.
void RunOnThreads(unsigned threads, const std::function<void()>& work);

}  // namespace vodeza
