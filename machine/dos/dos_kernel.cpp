#include "machine/dos/dos_kernel.h"

#include <algorithm>
#include <cstring>

#include "machine/bios/keyboard.h"
#include "machine/bios/screen_observer.h"
#include "machine/config.h"
#include "machine/drives.h"
#include "machine/exit_status.h"
#include "machine/memory.h"
#include "machine/program_exit.h"
#include "machine/report/run_log.h"

namespace machine {
namespace {

constexpr uint8_t kRetry = 1;
constexpr uint8_t kAbort = 2;
constexpr uint8_t kBell = 0x07;

// Limits a count to what a 16-bit register holds: 70000 becomes 65535, where a plain cast would
// give 4464.
uint16_t Cap16(uint32_t v) { return uint16_t(std::min<uint32_t>(v, 0xFFFF)); }

}  // namespace

DosKernel::DosKernel(Memory& memory, DriveTable& drives, Keyboard& keyboard,
                     const MachineConfig& config, RunLog* log)
    : memory_(memory), drives_(drives), keyboard_(keyboard), config_(config), log_(log) {}

// A kernel the machine did not end (a test's) still closes what is open.
DosKernel::~DosKernel() {
  for (auto& f : files_)
    if (f) f->file->Close().Ignore();
}

// Called again after an Abort in the box ended the first call, it closes what
// that one left open.
void DosKernel::EndProgram(bool handlerMayAnswer) {
  if (!handlerMayAnswer) critical_ = nullptr;
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (!files_[h]) continue;
    if (log_) log_->OpenAtEnd(h);
    // Without a handler to answer, what cannot be written is the log's to tell.
    if (handlerMayAnswer && Close(h)) continue;
    if (files_[h]) files_[h]->file->Close().Ignore();
    files_[h].reset();
  }
  if (!handlerMayAnswer) return;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!drives_.Exists(letter) || (letter == 'B' && drives_.Floppy('B') == drives_.Floppy('A')))
      continue;
    Medium* m = drives_.MediumPtr(letter);
    if (!m) continue;
    // A write to the disk's hardware, not through DOS to a file: it leaves
    // no mark of a written disk.
    settling_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{settling_};
    OnDrive(
        letter, true, [](Medium& medium) { return medium.Settle(); }, m)
        .Ignore();
  }
}

bool DosKernel::SetStartDirectory(const std::string& dosPath) {
  ParsedPath p;
  if (ParseDosPath(dosPath, 'A', PathMode::kName, &p) != DosError::kNone) return false;
  if (!drives_.Exists(p.drive)) return false;
  std::shared_ptr<Medium> m = drives_.MediumIn(p.drive);
  if (!m) return false;
  DosPath path = ResolveDosPath({}, p);
  if (JoinDosPath(path).size() > kMaxCurrentDir) return false;
  DirEntry e;
  if (!m->Stat(path, &e).ok() || !(e.attr & kAttrDirectory)) return false;
  currentDrive_ = p.drive - 'A';
  StateOf(p.drive) = {path, m.get()};
  return true;
}

uint64_t DosKernel::LastWriteOn(const Medium& m) const {
  auto it = lastWrite_.find(&m);
  return it == lastWrite_.end() ? 0 : it->second;
}

Status DosKernel::OnDrive(char letter, bool write, const MediumOp& op, const Medium* expect,
                          std::shared_ptr<Medium>* used) {
  for (;;) {
    // The drive keeps its medium while op runs: disks change only between calls.
    Medium* m = drives_.MediumPtr(letter);
    Status s = Status::Hard(Critical::kNotReady);
    if (m && (!expect || m == expect)) {
      struct Call {
        Medium& m;
        ~Call() { m.EndCall(); }
      } call{*m};
      s = m->BeginCall();
      if (s.ok()) s = op(*m);
    }
    if (!s.hard()) {
      if (write && s.ok() && !settling_) NoteWrite(m);
      if (used) *used = drives_.MediumIn(letter);
      return s;
    }
    // INT 24h: AH bit 7 clear for a disk error, bit 0 set on a write; AL the drive.
    uint8_t ah = write ? 0x01 : 0x00;
    uint8_t al = uint8_t(letter - 'A');
    uint8_t action = critical_ ? critical_(ah, al, uint16_t(s.critical)) : kAbort;
    if (action != kRetry) Terminate(kExitCriticalAbort);
  }
}

void DosKernel::NoteWrite(const Medium* m) {
  if (m != lastWritten_) {
    lastWritten_ = m;
    lastWriteSlot_ = &lastWrite_[m];
  }
  *lastWriteSlot_ = ++writeCalls_;
}

bool DosKernel::BeginPath(std::string_view text, PathMode mode, ParsedPath* parsed) {
  DosError e = ParseDosPath(text, CurrentLetter(), mode, parsed);
  if (e != DosError::kNone) return Fail(e);
  if (!drives_.Exists(parsed->drive)) return Fail(DosError::kInvalidDrive);
  return true;
}

Status DosKernel::CheckCwd(char letter, Medium& m) {
  DriveState& d = StateOf(letter);
  // The check runs once for each change of medium. If the directory is missing on a second disk,
  // the drive falls back to the root and stays there when the first disk returns.
  if (d.checkedMedium == &m) return Status::Ok();
  if (!d.cwd.empty()) {
    DirEntry e;
    Status s = m.Stat(d.cwd, &e);
    // Returning before checkedMedium is set makes the retry check the directory again.
    if (s.hard()) return s;
    if (!s.ok() || !(e.attr & kAttrDirectory)) d.cwd.clear();
  }
  d.checkedMedium = &m;
  return Status::Ok();
}

Status DosKernel::Resolve(Medium& m, const ParsedPath& parsed, DosPath* out) {
  Status s = CheckCwd(parsed.drive, m);
  if (!s.ok()) return s;
  *out = ResolveDosPath(StateOf(parsed.drive).cwd, parsed);
  // The pattern counts with its separator: "A:\SUB" is 6 characters and "*.EXE" adds 5 + 1, giving
  // 12.
  if (DosPathLength(*out) + (parsed.pattern.empty() ? 0 : parsed.pattern.size() + 1) > kMaxPathText)
    return Status::Fail(DosError::kPathNotFound);
  return Status::Ok();
}

char DosKernel::LetterOf(int drive) const {
  if (drive == 0) return CurrentLetter();
  if (drive < 1 || drive > 26) return 0;
  char letter = char('A' + drive - 1);
  return drives_.Exists(letter) ? letter : 0;
}

bool DosKernel::Fail(DosError e) {
  lastError_ = e;
  return false;
}

bool DosKernel::Succeeded(Status s) {
  if (s.ok()) return true;
  return Fail(s.error);
}

uint8_t DosKernel::Version() const { return uint8_t(config_.dosMajor); }

int DosKernel::CurrentDrive() const { return currentDrive_; }

void DosKernel::SelectDrive(int drive) {
  if (drive >= 0 && drive < 26 && drives_.Exists(char('A' + drive))) currentDrive_ = drive;
}

bool DosKernel::BeginDirPath(std::string_view text, ParsedPath* parsed) {
  if (BeginPath(text, PathMode::kName, parsed)) return true;
  // A directory service names every bad path "path not found".
  if (lastError_ == DosError::kFileNotFound) lastError_ = DosError::kPathNotFound;
  return false;
}

bool DosKernel::ChangeDir(std::string_view text) {
  ParsedPath p;
  if (!BeginDirPath(text, &p)) return false;
  // A drive alone ("C:") or nothing at all names no directory to change to.
  if (!p.absolute && p.elements.empty()) return Fail(DosError::kPathNotFound);
  Status s = OnDrive(p.drive, false, [&](Medium& m) {
    DosPath path;
    Status r = Resolve(m, p, &path);
    if (!r.ok()) return r;
    if (JoinDosPath(path).size() > kMaxCurrentDir) return Status::Fail(DosError::kPathNotFound);
    DirEntry e;
    r = m.Stat(path, &e);
    if (r.hard()) return r;
    if (!r.ok() || !(e.attr & kAttrDirectory)) return Status::Fail(DosError::kPathNotFound);
    StateOf(p.drive) = {path, &m};
    return Status::Ok();
  });
  return Succeeded(s);
}

bool DosKernel::MakeDir(std::string_view text) {
  ParsedPath p;
  if (!BeginDirPath(text, &p)) return false;
  if (p.trailingSeparator) return Fail(DosError::kPathNotFound);
  Status s = OnDrive(p.drive, true, [&](Medium& m) {
    DosPath path;
    Status r = Resolve(m, p, &path);
    if (!r.ok()) return r;
    if (path.empty()) return Status::Fail(DosError::kAccessDenied);
    // DOS makes no directory it could not make current.
    if (JoinDosPath(path).size() > kMaxCurrentDir) return Status::Fail(DosError::kPathNotFound);
    DosPath parent(path.begin(), path.end() - 1);
    DirEntry e;
    r = m.Stat(parent, &e);
    if (r.hard()) return r;
    if (!r.ok() || !(e.attr & kAttrDirectory)) return Status::Fail(DosError::kPathNotFound);
    r = m.Stat(path, &e);
    if (r.hard()) return r;
    if (r.ok()) return Status::Fail(DosError::kAccessDenied);
    return m.MakeDir(path);
  });
  return Succeeded(s);
}

bool DosKernel::GetCurrentDir(int drive, char* buf64) {
  char letter = LetterOf(drive);
  if (!letter) return Fail(DosError::kInvalidDrive);
  // 47h reads DOS's own record; it checks a changed disk only when one is in the
  // drive, and a disk that cannot be read leaves the record as it was.
  if (std::shared_ptr<Medium> m = drives_.MediumIn(letter)) CheckCwd(letter, *m).Ignore();
  std::string dir = JoinDosPath(StateOf(letter).cwd);
  size_t n = std::min(dir.size(), kMaxCurrentDir);
  std::memcpy(buf64, dir.data(), n);
  buf64[n] = '\0';
  return true;
}

const uint8_t* DosKernel::AllocationInfo(int drive) {
  char letter = LetterOf(drive);
  if (!letter) return nullptr;
  DiskGeometry g;
  Status s = OnDrive(letter, false, [&](Medium& m) { return m.Geometry(&g); });
  if (!Succeeded(s)) return nullptr;
  mediaByte_[letter - 'A'] = g.mediaDescriptor;
  return &mediaByte_[letter - 'A'];
}

uint16_t DosKernel::FreeSpace(int drive, uint16_t* freeClusters, uint16_t* bytesPerSector,
                              uint16_t* totalClusters) {
  char letter = LetterOf(drive);
  if (!letter) {
    Fail(DosError::kInvalidDrive);
    return 0xFFFF;
  }
  DiskGeometry g;
  Status s = OnDrive(letter, false, [&](Medium& m) { return m.Geometry(&g); });
  if (!Succeeded(s)) return 0xFFFF;
  if (freeClusters) *freeClusters = Cap16(g.freeClusters);
  if (bytesPerSector) *bytesPerSector = g.bytesPerSector;
  if (totalClusters) *totalClusters = Cap16(g.totalClusters);
  return g.sectorsPerCluster;
}

int DosKernel::IoctlRemovable(int drive) {
  if (config_.dosMajor < 3) {
    Fail(DosError::kInvalidFunction);
    return -1;
  }
  char letter = LetterOf(drive);
  if (!letter) {
    Fail(DosError::kInvalidDrive);
    return -1;
  }
  return drives_.IsFloppy(letter) ? 0 : 1;
}

uint16_t DosKernel::Allocate(uint16_t paragraphs, uint16_t* largest) {
  size_t bytes = std::min<size_t>(config_.memory, Memory::kMaxBlockBytes);
  uint16_t available = blockGiven_ ? 0 : uint16_t(bytes / 16);
  if (paragraphs > available) {
    if (largest) *largest = available;
    Fail(DosError::kInsufficientMemory);
    return 0;
  }
  blockGiven_ = true;
  memory_.AdviseBlock();
  if (largest) *largest = available;
  return Memory::kBlockSegment;
}

void DosKernel::CheckBreak() {
  if (!keyboard_.TakeBreak()) return;
  // Without a handler of the program's, DOS's own ends it.
  if (break_)
    break_();
  else
    Terminate(kExitComplete);
}

void DosKernel::CharOut(uint8_t ch) {
  CheckBreak();
  if (ch == kBell && observer_) observer_->Beep();
}

void DosKernel::DirectOut(uint8_t ch) {
  if (ch == kBell && observer_) observer_->Beep();
}

bool DosKernel::InputStatus() {
  CheckBreak();
  uint16_t key;
  return keyboard_.KeyWaiting(&key);
}

// DOS closes the files of a program that ends, and so writes what they held.
void DosKernel::Exit(uint8_t code) {
  EndProgram(true);
  Terminate(code);
}

void DosKernel::Progress() {
  if (observer_) observer_->Tick();
}

}  // namespace machine
