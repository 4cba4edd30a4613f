#include "machine/media/host_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "machine/host/local_time.h"
#include "machine/media/dos_name.h"
#include "machine/media/host_errors.h"
#include "machine/text.h"

namespace machine {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &o) {
    Reset();
    fd_ = o.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

int UniqueFd::Reset() {
  if (fd_ < 0) return 0;
  int rc = ::close(fd_);
  // Forgotten even when close fails, so the destructor does not close the number a second time.
  fd_ = -1;
  return rc;
}

PackedHostEntry PackedHostEntry::Pack(std::string_view hostName, bool isDir) {
  PackedHostEntry e{ToFcbChars(hostName), isDir, 0};
  for (size_t i = 0; i < hostName.size() && i < 12; ++i)
    if (hostName[i] >= 'a' && hostName[i] <= 'z') e.lower |= uint16_t(1u << (11 - i));
  return e;
}

std::string PackedHostEntry::DosName() const {
  return FromFcbName(std::string_view(fcb.data(), fcb.size()));
}

HostEntry PackedHostEntry::Unpack() const {
  HostEntry e{DosName(), {}, isDir};
  e.hostName = e.dosName;
  for (size_t i = 0; i < e.hostName.size() && i < 12; ++i)
    if (lower >> (11 - i) & 1) e.hostName[i] = AsciiLower(e.hostName[i]);
  return e;
}

namespace {

// The FCB name's bytes big-endian in two integers, the lower-case mask below
// the extension's, so that integers compare as the names and host names do.
struct ScanKey {
  uint64_t hi;
  uint64_t lo;
};

ScanKey KeyOf(const PackedHostEntry& e) {
  uint64_t hi = 0;
  for (size_t b = 0; b < 8; ++b) hi = hi << 8 | uint8_t(e.fcb[b]);
  uint64_t lo = uint64_t(uint8_t(e.fcb[8])) << 40 | uint64_t(uint8_t(e.fcb[9])) << 32 |
                uint64_t(uint8_t(e.fcb[10])) << 24 | e.lower;
  return {hi, lo};
}

}  // namespace

Status ScanHostDir(int dirFd, std::vector<PackedHostEntry>* out) {
  out->clear();
  // A fresh open description, so the scan's position is its own.
  int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return HostError(errno, HostOp::kLookup);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int err = errno;
    ::close(fd);
    return HostError(err, HostOp::kLookup);
  }
  int err = 0;
  for (;;) {
    errno = 0;
    dirent* de = ::readdir(dir);
    if (!de) {
      err = errno;
      break;
    }
    std::string_view host = de->d_name;
    if (!IsValidDosName(host)) continue;
    unsigned type = de->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(fd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type != DT_DIR && type != DT_REG) continue;
    out->push_back(PackedHostEntry::Pack(host, type == DT_DIR));
  }
  ::closedir(dir);
  if (err != 0) {
    out->clear();
    return HostError(err, HostOp::kLookup);
  }
  std::sort(out->begin(), out->end(), [](const PackedHostEntry& a, const PackedHostEntry& b) {
    ScanKey x = KeyOf(a), y = KeyOf(b);
    return x.hi != y.hi ? x.hi < y.hi : x.lo < y.lo;
  });
  // Of the spellings of one DOS name, the first in byte order stays.
  auto same = [](const PackedHostEntry& a, const PackedHostEntry& b) { return a.fcb == b.fcb; };
  out->erase(std::unique(out->begin(), out->end(), same), out->end());
  out->shrink_to_fit();
  return Status::Ok();
}

Status ScanHostDir(int dirFd, std::vector<HostEntry>* out) {
  out->clear();
  std::vector<PackedHostEntry> packed;
  Status s = ScanHostDir(dirFd, &packed);
  if (!s.ok()) return s;
  out->reserve(packed.size());
  for (const PackedHostEntry& e : packed) out->push_back(e.Unpack());
  return Status::Ok();
}

int HostFstat(int fd, struct stat* st) {
#if defined(__x86_64__) && defined(SYS_fstat)
  return int(::syscall(SYS_fstat, fd, st));
#else
  return ::fstat(fd, st);
#endif
}

Status OpenHostEntry(int dirFd, const HostEntry& entry, int flags, UniqueFd* out, struct stat* st) {
  int extra = O_NOFOLLOW | O_CLOEXEC | (entry.isDir ? O_DIRECTORY : 0);
  // The local owner closes the descriptor on every early return, and *out changes only on success.
  UniqueFd fd(::openat(dirFd, entry.hostName.c_str(), flags | extra));
  if (!fd.valid()) return HostError(errno, HostOp::kLookup);
  if (HostFstat(fd.get(), st) != 0) return HostError(errno, HostOp::kLookup);
  // The entry may have been replaced since the scan: a FIFO or device is no file.
  if (entry.isDir ? !S_ISDIR(st->st_mode) : !S_ISREG(st->st_mode))
    return Status::Fail(DosError::kAccessDenied);
  *out = std::move(fd);
  return Status::Ok();
}

void ToDosTime(const struct timespec& t, uint16_t* date, uint16_t* time) {
  host::CivilTime tm;
  if (!host::LocalFields(int64_t(t.tv_sec), &tm) || tm.year < 1980) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  if (tm.year > 1980 + 127) {
    *date = (127 << 9) | (12 << 5) | 31;
    *time = (23 << 11) | (59 << 5) | 29;
    return;
  }
  *date = uint16_t(((tm.year - 1980) << 9) | (tm.month << 5) | tm.day);
  // A leap second shows as second 58, DOS's last.
  int sec2 = std::min(tm.second, 59) / 2;
  *time = uint16_t((tm.hour << 11) | (tm.minute << 5) | sec2);
}

// The local time is found from the UTC reading of the same fields, corrected
// by the offset in effect there, twice over so that a change of offset in
// between is met. A host whose time_t ends in 2038 gets its last second for
// a later date, never a date wrapped back into 1901.
struct timespec FromDosTime(uint16_t date, uint16_t time) {
  host::CivilTime tm;
  tm.year = 1980 + (date >> 9);
  tm.month = (date >> 5) & 15;
  tm.day = date & 31;
  tm.hour = time >> 11;
  tm.minute = (time >> 5) & 63;
  tm.second = (time & 31) * 2;
  int64_t wall = host::UtcSeconds(tm);
  int64_t t = wall;
  for (int i = 0; i < 3; ++i) {
    int64_t offset = 0;
    if (!host::LocalOffset(t, &offset)) break;
    int64_t next = wall - offset;
    if (next == t) break;
    t = next;
  }
  struct timespec result {};
  result.tv_sec = time_t(std::clamp<int64_t>(t, std::numeric_limits<time_t>::min(),
                                             std::numeric_limits<time_t>::max()));
  return result;
}

void DosTimeCache::ToDos(const struct timespec& t, uint16_t* date, uint16_t* time) {
  if (!toValid_ || toSec_ != t.tv_sec) {
    ToDosTime(t, &toDate_, &toTime_);
    toSec_ = t.tv_sec;
    toValid_ = true;
  }
  *date = toDate_;
  *time = toTime_;
}

struct timespec DosTimeCache::FromDos(uint16_t date, uint16_t time) {
  if (!fromValid_ || fromDate_ != date || fromTime_ != time) {
    fromSec_ = FromDosTime(date, time).tv_sec;
    fromDate_ = date;
    fromTime_ = time;
    fromValid_ = true;
  }
  struct timespec result {};
  result.tv_sec = fromSec_;
  return result;
}

}  // namespace machine
