#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace vodeza {

Lines SplitLines(std::string_view contents, size_t max_lines) {
  Lines lines;
  // CR and LF never occur inside a Big5 character, so searching bytes is safe.
  const char* p = contents.data();
  const char* const end = p + contents.size();
  while (p < end && lines.size() < max_lines) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
    if (cr != nullptr) {
      lines.emplace_back(p, cr);
      p = cr + 1;
      if (p < end && *p == '\n') ++p;
    } else {
      lines.emplace_back(p, stop);
      p = lf ? lf + 1 : end;
    }
  }
  return lines;
}

std::string ReadFileBytes(const std::filesystem::path& path, size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), path.string());
  auto too_large = [&] { return std::system_error(EFBIG, std::generic_category(), path.string()); };
  std::string bytes;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size > 0) {
    if (static_cast<unsigned long long>(size) > max_bytes) throw too_large();
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(bytes.data(), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
  } else {
    // A pipe or special file: read to its end, or to one byte past the maximum.
    in.clear();
    in.seekg(0, std::ios::beg);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      bytes.append(buffer, static_cast<size_t>(in.gcount()));
      if (bytes.size() > max_bytes) throw too_large();
    }
  }
  if (in.bad()) throw std::system_error(errno, std::generic_category(), path.string());
  return bytes;
}

namespace {

[[noreturn]] void Fail(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), path.string());
}

}  // namespace

std::string JoinCrLf(const Lines& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) Fail(errno, path);
  const std::filesystem::path temp = pattern;
  auto abandon = [&](int error) {
    close(fd);
    unlink(temp.c_str());
    Fail(error, path);
  };
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) {
    fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    written += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) abandon(errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    Fail(error, path);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    Fail(error, path);
  }
}

}  // namespace vodeza
