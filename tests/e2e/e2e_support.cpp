/*
 * Gives the end-to-end tests their common tools: writing fixture files with chosen times,
 * recording and listing directory trees, checking an installed file against its source and running
 * commands. TreeDigest serves to compare a tree before and after a run, while FileList and
 * InstalledCopy examine what a run produced. RunCommand waits for the command to end and hands
 * back its output and status.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

// posix_spawnp takes the environment as an argument, and POSIX leaves declaring this variable to
// the program.
extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

// tm counts years from 1900 and months from 0, so June 1993 is stored as 93 and 5. The -1 leaves
// it to mktime to find out whether summer time applies.
std::time_t LocalStamp(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void WriteFile(const std::string& root, const std::string& name, const std::string& bytes,
               std::time_t mtime) {
  fs::path path = fs::path(root) / name;
  fs::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  // The block above has closed the stream by now; bytes flushed later would replace this time with
  // the current one. The two entries are the access and the modification time.
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A file that cannot be opened reads as empty, so InstalledCopy checks with stat first.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void WriteDisk(const std::string& root, const std::vector<FixtureFile>& files) {
  fs::create_directories(root);
  for (const FixtureFile& f : files) WriteFile(root, f.name, f.bytes, f.mtime);
}

namespace {

// This is 64-bit FNV-1a. The cast keeps bytes from 0x80 up from being sign-extended into the high
// bits.
uint64_t Fnv(const std::string& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : bytes) h = (h ^ uint8_t(c)) * 0x100000001B3ull;
  return h;
}

// lstat gives the time of a link itself, not of its target.
int64_t MTimeNs(const fs::path& p) {
  struct stat st = {};
  if (::lstat(p.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

// The digest is readable text with one line per entry, so a mismatch shows which entry changed.
// Sorting removes the influence of iteration order.
std::string TreeDigest(const std::string& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    std::ostringstream line;
    line << fs::relative(p, root).string();
    // Links are tested first because is_directory follows them and would report a link to a
    // directory as a directory.
    if (it->is_symlink()) {
      line << " link " << fs::read_symlink(p).string();
    } else if (it->is_directory()) {
      line << " dir";
    } else {
      std::string bytes = ReadFile(p.string());
      line << " file " << bytes.size() << " " << std::hex << Fnv(bytes) << std::dec;
    }
    line << " " << MTimeNs(p);
    lines.push_back(line.str());
  }
  std::sort(lines.begin(), lines.end());
  std::string digest;
  for (const std::string& l : lines) digest += l + "\n";
  return digest;
}

std::vector<std::string> FileList(const std::string& root) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

::testing::AssertionResult InstalledCopy(const std::string& src, const std::string& dst) {
  struct stat s = {}, d = {};
  if (::stat(src.c_str(), &s) != 0) return ::testing::AssertionFailure() << src << " is missing";
  if (::stat(dst.c_str(), &d) != 0) return ::testing::AssertionFailure() << dst << " is missing";
  std::string want = ReadFile(src), got = ReadFile(dst);
  if (want != got) {
    // When one file is the beginning of the other, this ends at the shorter length.
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
    return ::testing::AssertionFailure()
           << dst << " differs from " << src << ": " << got.size() << " bytes against "
           << want.size() << ", first difference at byte " << at;
  }
  // FAT keeps times in steps of two seconds, so an odd source second is rounded down: 101 is
  // expected as 100.
  std::time_t expected = s.st_mtim.tv_sec - s.st_mtim.tv_sec % 2;
  if (d.st_mtim.tv_sec != expected) {
    return ::testing::AssertionFailure()
           << dst << " has the time " << d.st_mtim.tv_sec << ", the source " << s.st_mtim.tv_sec
           << " (expected " << expected << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndedWith(const testing_support::BinaryRun& run, int status) {
  if (run.status == status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "exit status " << run.status << ", expected " << status << "\nmessages:\n"
         << run.stderrText << "final screen:\n"
         << run.screen;
}

// Looks in the directory of the tested binary; the empty string means the tool was not built.
std::string BuiltTool(const std::string& name) {
  fs::path tool = fs::path(TARN_BINARY).parent_path() / name;
  return Exists(tool.string()) ? tool.string() : "";
}

// Returns standard output alone; error output is discarded and input is empty. The status is -1
// when nothing could be started, otherwise the exit code, or 128 plus the signal number: signal 9
// gives 137.
std::string RunCommand(const std::vector<std::string>& argv, int* status) {
  *status = -1;
  // mkstemp writes the final name over the X characters, so this has to be a writable array.
  char outName[] = "/tmp/tarn-e2e-out-XXXXXX";
  int fd = ::mkstemp(outName);
  if (fd < 0) return "";
  // The pointers in cargs refer to these copies, which must stay unchanged until the spawn. The
  // list has to end with a null pointer.
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // With a file instead of a pipe, the child cannot block on a full pipe while the parent waits
  // for it.
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd);
  std::string out = ReadFile(outName);
  ::unlink(outName);
  return out;
}

}  // namespace e2e
