#include "machine/media/host_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "machine/host/copy_range.h"
#include "machine/media/host_errors.h"
#include "machine/text.h"

namespace machine {

namespace {

// Every byte of from, from its start, appended to the empty file to.
int CopyBytes(const HostIo& io, int from, int to) {
  off_t in = 0, out = 0;
  for (;;) {
    ssize_t n = host::CopyFileRange(from, &in, to, &out, 1 << 30);
    if (n == 0) return 0;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    break;
  }
  // A host that cannot copy between these files in the kernel gets plain reads.
  std::vector<char> buffer(1 << 16);
  for (;;) {
    int err = 0;
    size_t n = io.ReadAt(from, buffer.data(), buffer.size(), uint64_t(in), &err);
    if (err != 0) return err;
    if (n == 0) return 0;
    io.WriteAt(to, buffer.data(), n, uint64_t(out), &err);
    if (err != 0) return err;
    in += off_t(n);
    out += off_t(n);
  }
}

}  // namespace

Status DetachHostFile(const HostIo& io, int dirFd, const std::string& hostName, bool keep,
                      UniqueFd* fd, struct stat* st) {
  // A name with a leading dot is no DOS name: no directory search shows it.
  // The file's own inode number makes it one no other file of the directory has.
  std::string temp;
  UniqueFd copy;
  for (int tries = 0; tries < 100 && !copy.valid(); ++tries) {
    temp = ".tarninst-" + std::to_string(::getpid()) + "-" + std::to_string(st->st_ino) + "-" +
           std::to_string(tries);
    copy = UniqueFd(
        io.OpenAt(dirFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.valid() && errno != EEXIST) return HostError(errno, HostOp::kCreate);
  }
  if (!copy.valid()) return HostError(EEXIST, HostOp::kCreate);
  int err = keep ? CopyBytes(io, fd->get(), copy.get()) : 0;
  if (err == 0 && ::fchmod(copy.get(), st->st_mode & 07777) != 0) err = errno;
  struct timespec times[2] = {st->st_atim, st->st_mtim};
  if (err == 0 && keep && ::futimens(copy.get(), times) != 0) err = errno;
  struct stat made {};
  if (err == 0 && HostFstat(copy.get(), &made) != 0) err = errno;
  if (err == 0 && io.RenameAt(dirFd, temp.c_str(), dirFd, hostName.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlinkat(dirFd, temp.c_str(), 0);
    return HostError(err, HostOp::kCreate);
  }
  *fd = std::move(copy);
  *st = made;
  return Status::Ok();
}

}  // namespace machine
