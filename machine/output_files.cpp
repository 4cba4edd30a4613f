#include "machine/output_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "machine/exit_status.h"
#include "machine/host_io.h"
#include "machine/text.h"

namespace machine {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr int kMaxTemporaryTries = 100;
constexpr size_t kMaxNameInTemporary = 200;  // leaves room for the rest under NAME_MAX
constexpr size_t kFailuresTold = 5;

// A write to a pipe whose reader has gone fails with EPIPE while this lives,
// instead of SIGPIPE ending the run; a SIGPIPE the write raised is taken.
class QuietPipe {
 public:
  QuietPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~QuietPipe() {
    int saved = errno;
    sigset_t pending;
    if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      timespec none{};
      RetryInterrupted([&] { return sigtimedwait(&pipe_, nullptr, &none); });
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = saved;
  }
  QuietPipe(const QuietPipe&) = delete;
  QuietPipe& operator=(const QuietPipe&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

// Standard output or error (1 or 2) when it writes the regular file st is; -1 otherwise.
int StandardStreamOf(const struct stat& st) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat s {};
    if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && s.st_dev == st.st_dev &&
        s.st_ino == st.st_ino)
      return fd;
  }
  return -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

OutputResult OutputResult::Failed(std::string message, int error) {
  OutputResult r;
  r.message_ = std::move(message);
  r.error_ = error;
  return r;
}

std::string FollowLinks(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat link {};
    if (::lstat(p.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return p;
    std::string text(size_t(link.st_size) + 256, '\0');
    ssize_t n = ::readlink(p.c_str(), text.data(), text.size());
    if (n <= 0 || size_t(n) >= text.size()) return p;
    text.resize(size_t(n));
    size_t cut = p.find_last_of('/');
    std::string next =
        text[0] == '/' || cut == std::string::npos ? text : p.substr(0, cut + 1) + text;
    // A link whose text leads elsewhere than the kernel goes (a descriptor's
    // link in /proc) is kept: opening it reaches the right file.
    struct stat there {
    }, reached{};
    bool reachable = ::stat(p.c_str(), &reached) == 0;
    if (reachable && (::stat(next.c_str(), &there) != 0 || !SameFile(there, reached))) return p;
    p = next;
  }
  return p;
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (stream_) std::fclose(stream_);
  std::free(streamBytes_);
  stream_ = nullptr;
  streamBytes_ = nullptr;
  streamSize_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

OutputResult OutputFile::Failure(int error, const std::string& reason) const {
  std::string why = !reason.empty() ? reason : std::strerror(error);
  return OutputResult::Failed("cannot write " + what_ + " " + shown_ + ": " + why, error);
}

OutputResult OutputFile::Open(const std::string& path, std::string what) {
  Discard();
  what_ = std::move(what);
  shown_ = path == "-" ? "(standard output)" : path;
  error_ = 0;
  direct_ = false;
  if (path == "-") {
    // What the program put on standard output through stdio comes first.
    std::fflush(stdout);
    return Direct(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  }
  target_ = FollowLinks(path);
  struct stat st {};
  if (::stat(target_.c_str(), &st) != 0) {
    if (errno != ENOENT) return Failure(errno);
    return Temporary(false, 0);
  }
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR);
  int stream = StandardStreamOf(st);
  if (stream >= 0) return Direct(::fcntl(stream, F_DUPFD_CLOEXEC, 0));
  if (S_ISFIFO(st.st_mode)) {
    int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) return Failure(ENXIO, "the FIFO has no reader");
    // Opened without waiting; written as any pipe is, waiting for its reader.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Direct(fd);
  }
  if (S_ISCHR(st.st_mode)) return Direct(::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!S_ISREG(st.st_mode))
    return Failure(EINVAL, "it is not a file, a FIFO or a character device");
  // A file its owner made read-only is not replaced behind its back.
  if (::access(target_.c_str(), W_OK) != 0) return Failure(errno);
  return Temporary(true, unsigned(st.st_mode & 07777));
}

OutputResult OutputFile::Direct(int fd) {
  if (fd < 0) return Failure(errno);
  fd_ = fd;
  direct_ = true;
  return OutputResult::Ok();
}

OutputResult OutputFile::Temporary(bool keepMode, unsigned mode) {
  size_t cut = target_.find_last_of('/');
  std::string dir = cut == std::string::npos ? "" : target_.substr(0, cut + 1);
  std::string name = target_.substr(cut == std::string::npos ? 0 : cut + 1);
  std::string stem =
      dir + "." + name.substr(0, kMaxNameInTemporary) + ".tarninst-" + std::to_string(::getpid());
  for (int n = 1; n <= kMaxTemporaryTries; ++n) {
    std::string temp = n == 1 ? stem : stem + "-" + std::to_string(n);
    // Made as a new file is, so the umask gives its permissions.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0)
      return Failure(
          errno, std::string("cannot make a temporary file beside it: ") + std::strerror(errno));
    temp_ = temp;
    fd_ = fd;
    // The file that is replaced keeps its permissions.
    if (keepMode && ::fchmod(fd, mode) != 0) {
      int error = errno;
      Discard();
      return Failure(error);
    }
    return OutputResult::Ok();
  }
  return Failure(EEXIST, "cannot make a temporary file beside it: all names are taken");
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0 || error_) return;
  auto writeAll = [&] {
    int err = 0;
    HostIo::Plain().Write(fd_, bytes.data(), bytes.size(), &err);
    return err;
  };
  // Only a direct output can be a pipe.
  if (direct_) {
    QuietPipe quiet;
    error_ = writeAll();
  } else {
    error_ = writeAll();
  }
}

std::FILE* OutputFile::Stream() {
  if (!stream_) stream_ = ::open_memstream(&streamBytes_, &streamSize_);
  return stream_;
}

OutputResult OutputFile::Commit() {
  if (fd_ < 0) return Failure(EBADF);
  if (stream_) {
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed && !error_) error_ = ENOMEM;
    Write(std::string_view(streamBytes_ ? streamBytes_ : "", streamSize_));
    std::free(streamBytes_);
    streamBytes_ = nullptr;
    streamSize_ = 0;
  }
  int fd = fd_;
  fd_ = -1;
  // A file system may tell of a failed write only at the close; an
  // interrupted close has still closed the file.
  if (::close(fd) != 0 && errno != EINTR && !error_) error_ = errno;
  if (!temp_.empty()) {
    if (!error_ && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = errno;
    if (error_) ::unlink(temp_.c_str());
    temp_.clear();
  }
  return error_ ? Failure(error_) : OutputResult::Ok();
}

OutputResult WriteOutputFile(const std::string& path, std::string_view bytes, std::string what) {
  OutputFile file;
  OutputResult opened = file.Open(path, std::move(what));
  if (!opened.ok()) return opened;
  file.Write(bytes);
  return file.Commit();
}

void OutputFailures::Note(OutputResult result) {
  if (result.ok()) return;
  if (first_.size() < kFailuresTold) first_.push_back(result.message());
  ++count_;
}

std::vector<std::string> OutputFailures::Lines() const {
  std::vector<std::string> lines = first_;
  if (count_ > first_.size())
    lines.push_back("and " + std::to_string(count_ - first_.size()) +
                    " more writes of output files failed");
  return lines;
}

int OutputFailures::StatusOf(int status) const {
  return status == kExitComplete && Any() ? kExitOutputFailed : status;
}

}  // namespace machine
