/*
 * Sets up a test machine whose C: and D: are temporary host directories, and plays the user at its
 * disk prompts. The machine exists only after Build or Start, so Screen, StatusLine, Swapper and
 * tm need one of them called first.
 */
#include "copy/copy_rig.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "copy/copy_buffer.h"
#include "copy/read_stage.h"
#include "copy/write_stage.h"
#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/state.h"

namespace copy_test {

void DiskSwapper::WaitForKey() {
  std::string text;
  for (int row = 19; row <= 22; ++row) {
    const uint8_t* cells = machine_.video.Cells();
    // A text cell is two bytes, character then attribute, so the even offsets hold the text.
    for (int c = 0; c < 80; ++c) text += char(cells[(row * 80 + c) * 2]);
    text += '\n';
  }
  prompts.push_back(text);
  // A prompt nobody planned for would wait for ever.
  if (swaps.empty()) machine::Terminate(75);
  int index = swaps.front();
  swaps.pop_front();
  if (index >= 0) machine_.drives.Insert('A', index);
  // Scan code 1C in the high byte, character 0D in the low: Enter as the BIOS keyboard service
  // reports it.
  machine_.keyboard.Type(0x1C0D);
}

CopyRig::CopyRig(size_t memory, size_t heap) {
  config.fixed.push_back({'C', dest.str()});
  config.fixed.push_back({'D', src.str()});
  config.memory = memory;
  config.heap = heap;
  dest.Sub("TARN3");
}

void CopyRig::Source(const std::string& name, const std::string& bytes) const {
  src.Write(name, bytes);
  StampHostFile(src.path() / name);
}

void StampHostFile(const std::filesystem::path& path) {
  std::tm t{};
  // A tm counts years from 1900 and months from 0, so 94 and 4 mean May 1994.
  t.tm_year = 94;
  t.tm_mon = 4;
  t.tm_mday = 17;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 30;
  t.tm_isdst = -1;
  // The stamp is taken as local time; the -1 above leaves daylight saving for mktime to decide.
  struct timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void CopyRig::Floppy(const testing_support::TempDir& dir, const char* format, const char* label) {
  machine::MediumArg mediumArg;
  mediumArg.path = dir.str();
  mediumArg.format = format;
  mediumArg.formatGiven = true;
  if (label) mediumArg.label = label;
  config.boxA.push_back(mediumArg);
}

void CopyRig::Build() {
  tm_ = std::make_unique<testing_support::TestMachine>(config);
  tm_->StartIn("D:\\");
  tm_->StartScreen();
  tm_->Destination("C:\\TARN3");
}

void CopyRig::Start() {
  Build();
  ResetCopyBuffer();
}

DiskSwapper& CopyRig::Swapper() {
  auto p = std::make_unique<DiskSwapper>(tm_->m());
  // Taken before the move: p is empty afterwards, while the object stays where it was.
  DiskSwapper& s = *p;
  tm_->m().Attach(std::move(p));
  return s;
}

std::string CopyRig::Screen() const {
  std::string s;
  for (int row = 0; row < 25; ++row) s += tm_->Row(row) + "\n";
  return s;
}

std::string CopyRig::StatusLine(size_t width) const { return tm_->Row(7).substr(7, width); }

DosStamp StampOf(const char* dosPath) {
  DosStamp s;
  int h = DosOpen(dosPath, 0);
  if (h < 0) return s;
  DosGetFileTime(h, &s.date, &s.time);
  DosClose(h);
  return s;
}

}  // namespace copy_test
