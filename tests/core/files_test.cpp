// Files in and out: a failed write leaves the old file whole and no temporary
// file behind; pipes, FIFOs and standard input read to their end; links,
// devices, FIFOs, read-only files and read-only folders written as careful
// Unix tools write them. The files of a run written all or none, and the
// checks that find an output that cannot be written before anything is.
// Folders made with the ones above them, and work on threads that compute
// as the thread that starts them.
#include "base/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/system_reasons.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ReadBytes;

using testing::TempDir;

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFileTest, ReplacesAnExistingFile) {
  TempDir dir;
  const auto path = dir.Write("report.out", "old");
  WriteOutputFile(path, "new\r\n");
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.out"});
}

TEST(OutputFileTest, AMissingFolderIsTheSystemsReason) {
  TempDir dir;
  try {
    WriteOutputFile(dir.path() / "missing" / "report.out", "new");
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

// The disk fills up in the middle of the write: a child process may write at
// most 1 KB, so writing 64 KB fails there (the signal for an oversized file is
// ignored, so the write reports EFBIG).
TEST(OutputFileTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string old(700, 'o');
  const auto path = dir.Write("report.out", old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteOutputFile(path, std::string(64 * 1024, 'n'));
    } catch (const std::system_error& e) {
      _exit(e.code().value() == EFBIG ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: another error";
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.out"});
}

// The error WriteOutputFile or ReadFileBytes throws; 0 when none.
int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

mode_t TypeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & S_IFMT;
}

// Bytes long enough to need several reads and writes through a pipe.
std::string LongText() {
  std::string text;
  for (int i = 0; text.size() < 200 * 1024; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Writes `bytes` to the descriptor in a thread and closes it.
std::thread Feed(int fd, std::string bytes) {
  return std::thread([fd, bytes = std::move(bytes)] {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
}

// Standard input taken from a pipe while the fixture lives.
class StandardInputFromPipe {
 public:
  explicit StandardInputFromPipe(int read_end) : saved_(dup(STDIN_FILENO)) {
    dup2(read_end, STDIN_FILENO);
    close(read_end);
  }
  ~StandardInputFromPipe() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(ReadFileTest, PipesFifosAndStandardInputAreReadToTheirEnd) {
  enum class Source { kPipeByDescriptor, kFifo, kDash, kDevStdin };
  const std::string text = LongText();
  for (const Source source :
       {Source::kPipeByDescriptor, Source::kFifo, Source::kDash, Source::kDevStdin}) {
    SCOPED_TRACE(static_cast<int>(source));
    TempDir dir;
    std::string bytes;
    if (source == Source::kFifo) {
      const auto fifo = dir.path() / "data.fifo";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      std::thread writer([&] { Feed(open(fifo.c_str(), O_WRONLY), text).join(); });
      bytes = ReadFileBytes(fifo);
      writer.join();
    } else {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      std::thread writer = Feed(ends[1], text);
      if (source == Source::kPipeByDescriptor) {
        bytes = ReadFileBytes("/dev/fd/" + std::to_string(ends[0]));
        close(ends[0]);
      } else {
        StandardInputFromPipe input(ends[0]);
        bytes = ReadFileBytes(source == Source::kDash ? "-" : "/dev/stdin");
      }
      writer.join();
    }
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_TRUE(bytes == text);
  }
}

// A regular file is read into room for its size; its end, just past that
// room or inside the first chunk, and the cap hold at every size near them.
TEST(ReadFileTest, RegularFilesAreReadWholeAtEverySizeAndHeldToTheCap) {
  TempDir dir;
  const std::string text = LongText();
  for (const size_t size : {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513},
                            size_t{65535}, size_t{65536}, size_t{65537}, text.size()}) {
    SCOPED_TRACE(size);
    const auto path = dir.path() / "data.txt";
    std::ofstream(path, std::ios::binary) << text.substr(0, size);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_TRUE(bytes == text.substr(0, size));
    if (size == 0) continue;
    EXPECT_EQ(ReadFileBytes(path, size).size(), size);
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(path, size - 1); }), EFBIG);
  }
}

TEST(ReadFileTest, APipeIsHeldToTheSizeCap) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer = Feed(ends[1], std::string(10000, 'x'));  // fits the pipe's buffer
  StandardInputFromPipe input(ends[0]);
  EXPECT_EQ(ErrorOf([] { ReadFileBytes("-", 4096); }), EFBIG);
  writer.join();
}

TEST(ReadFileTest, AFolderIsRefusedAsAFolder) {
  TempDir dir;
  EXPECT_EQ(ErrorOf([&] { ReadFileBytes(dir.path()); }), EISDIR);
}

TEST(OutputFileTest, ALinkIsFollowedAndStaysALink) {
  struct Case {
    const char* why;
    std::function<std::filesystem::path(const std::filesystem::path& dir)> target;
    bool target_exists;
  };
  const Case cases[] = {
      {"relative link", [](const auto&) { return std::filesystem::path("real/report.out"); }, true},
      {"absolute link", [](const auto& dir) { return dir / "real" / "report.out"; }, true},
      {"dangling link", [](const auto&) { return std::filesystem::path("real/new.out"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "real");
    dir.Write("real/report.out", "old");
    const auto link = dir.path() / "link.out";
    std::filesystem::create_symlink(c.target(dir.path()), link);
    const auto chain = dir.path() / "chain.out";  // a link to the link
    std::filesystem::create_symlink("link.out", chain);
    WriteOutputFile(chain, "new\r\n");
    EXPECT_EQ(TypeOf(link), S_IFLNK);
    EXPECT_EQ(TypeOf(chain), S_IFLNK);
    EXPECT_EQ(ReadBytes(link), "new\r\n");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"chain.out", "link.out", "real"}));
    const std::vector<std::string> real = c.target_exists
                                              ? std::vector<std::string>{"report.out"}
                                              : std::vector<std::string>{"new.out", "report.out"};
    EXPECT_EQ(Names(dir.path() / "real"), real);
  }
}

TEST(OutputFileTest, AFifoWithAReaderIsWrittenIntoAndStaysAFifo) {
  TempDir dir;
  const auto fifo = dir.path() / "report.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFileBytes(fifo); });
  const std::string text = LongText();
  WriteOutputFile(fifo, text);
  reader.join();
  EXPECT_TRUE(received == text);
  EXPECT_EQ(TypeOf(fifo), S_IFIFO);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.fifo"});
}

// A character device made in the test's folder with the numbers of the
// system's device `name` (minor number `minor` of major 1); the system's own
// device where the test may not make one and cannot replace it either.
std::filesystem::path DeviceLike(const TempDir& dir, const std::string& name, unsigned minor) {
  const auto node = dir.path() / name;
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return node;
  if (geteuid() != 0) return "/dev/" + name;
  return {};
}

TEST(OutputFileTest, ADeviceIsWrittenIntoAndNeverReplaced) {
  TempDir dir;
  const auto null = DeviceLike(dir, "null", 3);
  const auto full = DeviceLike(dir, "full", 7);
  if (null.empty() || full.empty()) GTEST_SKIP() << "no device node can be made here";
  EXPECT_EQ(ErrorOf([&] { WriteOutputFile(null, "report\r\n"); }), 0);
  EXPECT_EQ(ErrorOf([&] { WriteOutputFile(full, "report\r\n"); }), ENOSPC);
  for (const auto& device : {null, full}) EXPECT_EQ(TypeOf(device), S_IFCHR) << device;
  const auto names = Names(dir.path());
  EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const std::string& name) {
    return name == "null" || name == "full";
  })) << "a temporary file was left";
}

TEST(OutputFileTest, AFolderIsRefusedAsAFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "report.out");
  EXPECT_EQ(ErrorOf([&] { WriteOutputFile(dir.path() / "report.out", "new"); }), EISDIR);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.out"});
}

// Runs `body` in a child process as a user the permission bits hold (nobody
// when the test runs as root) and returns its exit status; 77 when no such
// user can be taken.
constexpr uid_t kNobody = 65534;
constexpr int kNoUnprivilegedUser = 77;

int AsUnprivilegedUser(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kNoUnprivilegedUser);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder the unprivileged user owns, inside a temporary folder it may enter.
std::filesystem::path UserFolder(const TempDir& dir) {
  chmod(dir.path().c_str(), 0755);
  const auto folder = dir.path() / "user";
  std::filesystem::create_directory(folder);
  if (geteuid() == 0) {
    EXPECT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  }
  return folder;
}

void OwnByUser(const std::filesystem::path& path) {
  if (geteuid() == 0) {
    EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
}

// The child's exit status: 0 the expected error, 1 written, 2 another error.
int ExpectError(int expected, const std::function<void()>& write) {
  const int error = ErrorOf(write);
  return error == expected ? 0 : error == 0 ? 1 : 2;
}

TEST(OutputFileTest, AFileTheUserMayNotWriteIsRefusedAndLeftAsItIs) {
  TempDir dir;
  const auto folder = UserFolder(dir);
  const auto path = folder / "report.out";
  std::ofstream(path) << "old";
  OwnByUser(path);
  chmod(path.c_str(), 0444);
  const int status = AsUnprivilegedUser(
      [&] { return ExpectError(EACCES, [&] { WriteOutputFile(path, "new"); }); });
  if (status == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(status, 0) << "1: written, 2: another error";
  EXPECT_EQ(ReadBytes(path), "old");
  struct stat status_after {};
  stat(path.c_str(), &status_after);
  EXPECT_EQ(status_after.st_mode & 07777, 0444u);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"report.out"});
}

TEST(OutputFileTest, AWritableFileInAReadOnlyFolderIsOverwrittenInPlace) {
  struct Case {
    std::string old_content;
    std::string new_content;
  };
  const Case cases[] = {
      {"an old report longer than the new one", "new"},
      {"old", "a new report longer than the old one\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto folder = UserFolder(dir);
    const auto path = folder / "report.out";
    std::ofstream(path) << c.old_content;
    OwnByUser(path);
    chmod(folder.c_str(), 0555);
    const int status = AsUnprivilegedUser([&] {
      const int written = ExpectError(0, [&] { WriteOutputFile(path, c.new_content); });
      // A new file cannot be made there at all.
      const int refused = ExpectError(EACCES, [&] { WriteOutputFile(folder / "new.out", "x"); });
      return written == 0 && refused == 0 ? 0 : 1;
    });
    if (status == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(path), c.new_content);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"report.out"});
    chmod(folder.c_str(), 0755);
  }
}

// As in /tmp: anyone may make files in the folder, but only a file's owner may
// replace it; another user who may write the file writes into it.
TEST(OutputFileTest, AnotherUsersWritableFileInAStickyFolderIsOverwrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "the file of another user is made as root";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const auto folder = dir.path() / "sticky";
  std::filesystem::create_directory(folder);
  chmod(folder.c_str(), 01777);
  const auto path = folder / "report.out";
  std::ofstream(path) << "root's old report";
  chmod(path.c_str(), 0666);
  const int status =
      AsUnprivilegedUser([&] { return ExpectError(0, [&] { WriteOutputFile(path, "new"); }); });
  if (status == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(status, 0) << "2: an error";
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"report.out"});
}

TEST(OutputFileTest, NamesOfOneFileAreTheSameOutput) {
  TempDir dir;
  const auto& d = dir.path();
  dir.Write("a.out", "a");
  dir.Write("b.out", "b");
  std::filesystem::create_directory(d / "sub");
  std::filesystem::create_symlink("a.out", d / "link-to-a");
  std::filesystem::create_symlink("missing.out", d / "link-to-missing");
  std::filesystem::create_hard_link(d / "a.out", d / "hard-a");
  struct Case {
    std::filesystem::path first;
    std::filesystem::path second;
    bool same;
  };
  const Case cases[] = {
      {d / "a.out", d / "a.out", true},
      {d / "a.out", d / "sub" / ".." / "a.out", true},
      {d / "a.out", d / "link-to-a", true},
      {d / "a.out", d / "hard-a", true},
      {d / "a.out", d / "b.out", false},
      {d / "new.out", d / "sub" / ".." / "new.out", true},  // neither exists yet
      {d / "link-to-missing", d / "missing.out", true},
      {d / "new.out", d / "other.out", false},
      {d / "a.out", d / "new.out", false},
      {"/dev/null", "/dev/null", false},  // a device takes every write
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameOutputFile(c.first, c.second), c.same) << c.first << " " << c.second;
    EXPECT_EQ(SameOutputFile(c.second, c.first), c.same) << c.second << " " << c.first;
  }
}

TEST(StandardOutputTest, AFullDiskIsAnError) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0) _exit(3);
    dup2(full, STDOUT_FILENO);
    const int error = ErrorOf([] { WriteStandardOutput("report\n"); });
    _exit(error == ENOSPC ? 0 : error == 0 ? 1 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error";
}

TEST(FolderTest, AFolderIsMadeWithTheFoldersAboveItOrTheSystemsReasonGiven) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / "school" / "2026" / "out";
  MakeFolder(folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  MakeFolder(folder);  // already there
  const std::filesystem::path file = dir.Write("file", "not a folder");
  try {
    MakeFolder(file / "out");
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOTDIR);
  }
}

// The files of a run, all or none: a file that cannot be written, however
// late, leaves every other file as it was, with no temporary file and no
// folder made for them left behind; a committed set is all new.
TEST(OutputFilesTest, AllTheFilesOfASetOrNone) {
  TempDir dir;
  const auto a = dir.Write("a.out", "old a");
  const auto b = dir.Write("b.csv", "old b");
  const std::vector<std::string> before = Names(dir.path());
  const std::filesystem::path made = dir.path() / "tables" / "class";
  const struct {
    const char* what;
    std::function<void(OutputFiles&)> add;  // the second file, which fails
    int error;
  } cases[] = {
      {"a folder that does not exist",
       [&](OutputFiles& files) { files.Add(dir.path() / "missing" / "c.html", "new c"); }, ENOENT},
      {"a folder as the file", [&](OutputFiles& files) { files.Add(dir.path(), "new c"); }, EISDIR},
      {"a folder made for a table, then a file under a file",
       [&](OutputFiles& files) {
         files.MakeFolder(made);
         files.Add(made / "t.csv", "new t");
         files.Add(a / "c.html", "new c");
       },
       ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] {
                OutputFiles files;
                files.Add(b, "new b");
                c.add(files);
                files.Commit();
              }),
              c.error);
    EXPECT_EQ(ReadBytes(a), "old a");
    EXPECT_EQ(ReadBytes(b), "old b");
    EXPECT_EQ(Names(dir.path()), before);
  }

  // A device is written before any file is put in its place: one that fails
  // leaves the files as they were.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(ErrorOf([&] {
                OutputFiles files;
                files.Add(a, "new a");
                files.Add("/dev/full", "new c");
                files.Commit();
              }),
              ENOSPC);
    EXPECT_EQ(ReadBytes(a), "old a");
    EXPECT_EQ(Names(dir.path()), before);
  }

  OutputFiles files;
  files.MakeFolder(made);
  files.Add(made / "t.csv", "new t");
  files.Add(a, "new a");
  files.Add(b, "new b");
  EXPECT_EQ(ReadBytes(a), "old a");  // not before the commit
  files.Commit();
  EXPECT_EQ(ReadBytes(a), "new a");
  EXPECT_EQ(ReadBytes(b), "new b");
  EXPECT_EQ(ReadBytes(made / "t.csv"), "new t");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.out", "b.csv", "tables"}));
  EXPECT_EQ(Names(made), std::vector<std::string>{"t.csv"});
}

// The disk fills up while the second file is written (a child process may
// write at most 1 KB): the first, written whole, is not put in its place.
TEST(OutputFilesTest, AWriteThatFailsHalfwayLeavesEveryFileWhole) {
  TempDir dir;
  const auto a = dir.Write("a.out", "old a");
  const auto b = dir.Write("b.out", "old b");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      OutputFiles files;
      files.Add(a, "new a");
      files.Add(b, std::string(64 * 1024, 'n'));
      files.Commit();
    } catch (const std::system_error& e) {
      _exit(e.code().value() == EFBIG ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: another error";
  EXPECT_EQ(ReadBytes(a), "old a");
  EXPECT_EQ(ReadBytes(b), "old b");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.out", "b.out"}));
}

// What the checks before a run find, touching nothing.
TEST(OutputFilesTest, ChecksFindAnOutputThatCannotBeWritten) {
  TempDir dir;
  const auto file = dir.Write("file.out", "old");
  std::filesystem::create_directory(dir.path() / "tables");
  std::filesystem::create_directory(dir.path() / "tables" / "items.csv");
  const std::vector<std::filesystem::path> tables = {"students.csv", "items.csv"};
  const std::filesystem::path d = dir.path();
  const struct {
    const char* what;
    std::function<void()> check;
    int error;
  } cases[] = {
      {"an existing file", [&] { CheckOutputFile(file); }, 0},
      {"a new file", [&] { CheckOutputFile(d / "new.out"); }, 0},
      {"a new file in the working folder", [&] { CheckOutputFile("vodeza-new.out"); }, 0},
      {"a folder", [&] { CheckOutputFile(d / "tables"); }, EISDIR},
      {"in a folder that does not exist", [&] { CheckOutputFile(d / "missing" / "r.out"); },
       ENOENT},
      {"under a file", [&] { CheckOutputFile(file / "r.out"); }, ENOTDIR},
      {"a folder to make, two deep", [&] { CheckOutputFolder(d / "new" / "deeper", tables); }, 0},
      {"a folder to make in the working folder", [&] { CheckOutputFolder("vodeza-new", tables); },
       0},
      {"a folder that holds a table as a folder", [&] { CheckOutputFolder(d / "tables", tables); },
       EISDIR},
      {"a file as the folder", [&] { CheckOutputFolder(file, tables); }, ENOTDIR},
      {"a folder to make under a file", [&] { CheckOutputFolder(file / "tables", tables); },
       ENOTDIR},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.check), c.error) << c.what;
  EXPECT_EQ(Names(d), (std::vector<std::string>{"file.out", "tables"}));
  EXPECT_EQ(ReadBytes(file), "old");
}

// The reasons the window shows for the failures a teacher meets, as the file
// calls raise them: each in Chinese; one outside the table keeps the system's
// words behind a Chinese lead.
TEST(SystemReasonTest, TheFailuresOfTheFileCallsAreToldInChinese) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("class.txt", "data");
  const struct {
    const char* Name;
    std::function<void()> Call;
    std::string Reason;
    bool NotFound;
  } cases[] = {
      {"a missing file", [&] { ReadFileBytes(dir.path() / "gone.txt"); }, "找不到這個檔案或資料夾",
       true},
      {"a missing folder", [&] { WriteOutputFile(dir.path() / "gone" / "r.out", "x"); },
       "找不到這個檔案或資料夾", true},
      {"a file where a folder should be", [&] { WriteOutputFile(file / "r.out", "x"); },
       "路徑中有一段不是資料夾", true},
      {"a folder read as a file", [&] { ReadFileBytes(dir.path()); }, "這是資料夾，不是檔案",
       false},
      {"a file over the cap", [&] { ReadFileBytes(file, 2); }, "檔案太大", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      FAIL() << "no error";
    } catch (const std::system_error& e) {
      EXPECT_EQ(ChineseSystemReason(e.code()), c.Reason);
      EXPECT_EQ(IsNotFound(e.code()), c.NotFound);
    }
  }
  EXPECT_EQ(ChineseSystemReason(std::make_error_code(std::errc::permission_denied)),
            "沒有權限讀寫這個檔案或資料夾");
  EXPECT_EQ(ChineseSystemReason(std::make_error_code(std::errc::read_only_file_system)),
            "磁碟是唯讀的，不能寫入");
  EXPECT_EQ(ChineseSystemReason(std::make_error_code(std::errc::no_space_on_device)), "磁碟已滿");
  const std::error_code other = std::make_error_code(std::errc::protocol_error);
  EXPECT_EQ(ChineseSystemReason(other), "系統回報的錯誤：" + other.message());
}

// Each thread computes as this one would: in its rounding mode, whatever the
// system gives a new thread. The work runs once on each, all at once.
TEST(ThreadsTest, WorkRunsOnEachThreadInThisThreadsFloatingPointEnvironment) {
  ASSERT_GE(ProcessorCount(), 1u);
  const int previous = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  constexpr unsigned kThreads = 4;
  std::mutex mutex;
  std::vector<int> rounding;
  std::vector<std::thread::id> ids;
  std::atomic<unsigned> waiting{kThreads};
  RunOnThreads(kThreads, [&] {
    // Every thread waits for the others: they run at once.
    --waiting;
    while (waiting > 0) std::this_thread::yield();
    const std::lock_guard lock(mutex);
    rounding.push_back(std::fegetround());
    ids.push_back(std::this_thread::get_id());
  });
  std::fesetround(previous);
  EXPECT_EQ(rounding, std::vector<int>(kThreads, FE_UPWARD));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), std::this_thread::get_id()), ids.end());
}

}  // namespace
}  // namespace vodeza
