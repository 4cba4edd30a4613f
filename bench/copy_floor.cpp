// The floor of a copy: copies every regular file of FROM into the new
// directory TO on one thread, each by reserving its whole size with
// fallocate, then 128 KiB reads and writes, its access and modification
// times kept. The benchmark measures large-file installs against it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlock = 128 * 1024;

bool Fail(const std::string& what) {
  std::fprintf(stderr, "copy_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  return false;
}

bool WriteAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= size_t(n);
  }
  return true;
}

bool CopyFile(const fs::path& from, const fs::path& to, std::vector<char>& block) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(from);
  struct stat st {};
  if (fstat(in, &st) != 0) return Fail(from);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) return Fail(to);
  if (st.st_size > 0 && fallocate(out, 0, 0, st.st_size) != 0) return Fail(to);
  for (;;) {
    ssize_t n = read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(from);
    if (n == 0) break;
    if (!WriteAll(out, block.data(), size_t(n))) return Fail(to);
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(out, times) != 0) return Fail(to);
  if (close(out) != 0) return Fail(to);
  close(in);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy_floor FROM TO\n");
    return 64;
  }
  fs::path from = argv[1], to = argv[2];
  if (mkdir(to.c_str(), 0777) != 0) return Fail(to), 1;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(from, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  if (ec) {
    std::fprintf(stderr, "copy_floor: %s: %s\n", from.c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  std::vector<char> block(kBlock);
  for (const fs::path& f : files)
    if (!CopyFile(f, to / f.filename(), block)) return 1;
  return 0;
}
