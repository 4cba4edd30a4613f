#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "machine/media/host_dir.h"
#include "machine/media/status.h"

namespace machine {

// A small file DOS has written and closed whose data still has to reach the
// host: the bytes as they were in memory at each write, and the time DOS set.
struct BehindFile {
  UniqueFd fd;
  uint64_t pos = 0;
  std::vector<uint8_t> data;
  bool setTime = false;
  struct timespec mtime {};
  // The host directory the file lives in.
  dev_t dirDev = 0;
  ino_t dirIno = 0;
};

// Writes closed small files on a thread of their own, while the program goes
// on with the next: what a copy of many small files costs the host is mostly
// writing each file's data, setting its time and closing it. Nothing else on
// the host sees those files before WaitBehind: a look at their directory, an
// open of a file there or of one with other links, a wait for a key and the
// end of the run wait first. The room for the data was made sure of before
// DOS was told it was written, so only a failing host makes the writing fail;
// WaitBehind reports it.
//
// False when there is no thread to write on (one processor, or none could be
// started): the caller writes its files itself.
bool CanWriteBehind();
// Whether a small file just made goes to the writer thread when DOS closes it:
// the first few of a run are written at once.
bool WriteNewFileBehind();
void WriteBehind(BehindFile file);
// Waits until every file handed over is written, closed and dated; the first
// failure since the last wait, as a write fault.
Status WaitBehind();
// True while a file of the host directory dev/ino waits to be written.
bool BehindIn(dev_t dev, ino_t ino);
bool BehindAny();
// WaitBehind while the writer has any file, or one of the host directory
// dev/ino; Ok at once otherwise.
Status WaitIfBehind();
Status WaitIfBehindIn(dev_t dev, ino_t ino);
// For tests: every new small file goes to the writer, which takes none until
// the next WaitBehind, so that what looks at a file before it is written shows.
void HoldWriterForTests();

}  // namespace machine
