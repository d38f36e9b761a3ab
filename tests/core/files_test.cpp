// Writing the program's files: a failed write leaves the old file whole and
// no temporary file behind.
#include "base/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::TempDir;

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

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
  WriteFileAtomically(path, "new\r\n");
  EXPECT_EQ(Contents(path), "new\r\n");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.out"});
}

TEST(OutputFileTest, AMissingFolderIsTheSystemsReason) {
  TempDir dir;
  try {
    WriteFileAtomically(dir.path() / "missing" / "report.out", "new");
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
      WriteFileAtomically(path, std::string(64 * 1024, 'n'));
    } catch (const std::system_error& e) {
      _exit(e.code().value() == EFBIG ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: another error";
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.out"});
}

}  // namespace
}  // namespace vodeza
