#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/media/dos_name.h"
#include "machine/media/status.h"

namespace machine {

// An owned host file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  // Closes the descriptor; the result of close(2), or 0 when none was open.
  int Reset();

 private:
  int fd_ = -1;
};

// An entry of a host directory as DOS sees it: a regular file or a directory
// (never a link, whatever it leads to) whose host name is a valid DOS name.
struct HostEntry {
  std::string dosName;   // upper-case "NAME.EXT"
  std::string hostName;  // the name in the host directory
  bool isDir = false;
};

// The same entry in 14 bytes, for directories of many thousands: a valid DOS
// name differs from its host name only in the case of its letters, so the FCB
// form and a mask of the lower-case letters give both back.
struct PackedHostEntry {
  FcbChars fcb;
  bool isDir;
  // Bit 11 - i: character i of the host name is a lower-case letter. Masks of
  // one DOS name compare as their host names do in byte order.
  uint16_t lower;

  // hostName must be a valid DOS name.
  static PackedHostEntry Pack(std::string_view hostName, bool isDir);
  std::string DosName() const;
  HostEntry Unpack() const;
};

// The visible entries of an open host directory, sorted by name and then
// extension. When several host names give one DOS name, the first of them in
// byte order stands for it and the others are hidden.
Status ScanHostDir(int dirFd, std::vector<PackedHostEntry>* out);
Status ScanHostDir(int dirFd, std::vector<HostEntry>* out);

// Opens an entry the scan returned, never through a link, and fills *st. An
// entry that is no longer of its kind (a file, a directory) is kAccessDenied.
Status OpenHostEntry(int dirFd, const HostEntry& entry, int flags, UniqueFd* out, struct stat* st);

// Host modification times and DOS packed date and time, in local time. Times
// outside 1980-2107 are clamped to that range.
void ToDosTime(const struct timespec& t, uint16_t* date, uint16_t* time);
struct timespec FromDosTime(uint16_t date, uint16_t time);

// The same conversions for the files of one medium, which mostly share a few
// times: the last of each way is kept, so a copy of many files consults the
// time zone rules once per distinct time rather than once per file.
class DosTimeCache {
 public:
  void ToDos(const struct timespec& t, uint16_t* date, uint16_t* time);
  struct timespec FromDos(uint16_t date, uint16_t time);

 private:
  bool toValid_ = false;
  time_t toSec_ = 0;
  uint16_t toDate_ = 0, toTime_ = 0;
  bool fromValid_ = false;
  uint16_t fromDate_ = 0, fromTime_ = 0;
  time_t fromSec_ = 0;
};

// fstat(2) on an open descriptor, as cheap as the host makes it: the C
// library's fstat passes an empty name through fstatat, which costs more.
int HostFstat(int fd, struct stat* st);

// A file without any write permission bit shows as read-only.
inline bool IsHostReadOnly(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace machine
