#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "machine/dos/dos_path.h"
#include "machine/far_ptr.h"
#include "machine/media/medium.h"
#include "machine/media/status.h"

namespace machine {

class DriveTable;
class Keyboard;
class Memory;
class RunLog;
class ScreenObserver;
struct MachineConfig;

// INT 24h: gets AH, AL and DI, returns the action in AL (1 retry, 2 abort).
using CriticalVector = uint8_t (*)(uint8_t ah, uint8_t al, uint16_t di);
// INT 23h.
using BreakVector = void (*)();

// The disk transfer area of find first / find next: DOS's 43-byte layout.
struct FindDataLayout {
  static constexpr size_t kReserved = 0;  // 21 bytes of search state
  static constexpr size_t kAttrib = 21;
  static constexpr size_t kTime = 22;
  static constexpr size_t kDate = 24;
  static constexpr size_t kSize = 26;
  static constexpr size_t kName = 30;  // 13 bytes, zero-terminated
  static constexpr size_t kBytes = 43;
};

// The DOS kernel of the machine: drives and current directories, the handle
// table, directory searches, FCB volume-label services, the memory block, the
// interrupt hooks and termination. dos/ calls it for every INT 21h service.
// Failing calls leave their DOS error code in LastError(), as AX after a carry.
class DosKernel {
 public:
  static constexpr int kMaxHandles = 20;
  static constexpr int kFirstFileHandle = 5;  // 0-4: the standard devices
  static constexpr int kSearchSlots = 16;

  // log hears of the files written through DOS; null gathers none.
  DosKernel(Memory& memory, DriveTable& drives, Keyboard& keyboard, const MachineConfig& config,
            RunLog* log = nullptr);
  ~DosKernel();
  DosKernel(const DosKernel&) = delete;
  DosKernel& operator=(const DosKernel&) = delete;

  // What hears of the work done and rings the bell: the front end, once attached.
  void SetObserver(ScreenObserver* observer) { observer_ = observer; }

  // The program ends (4Ch, or the machine ending it): DOS closes its files,
  // and what they wrote reaches the host, a failure put to the critical-error
  // handler while the program's own is there to answer it. A handle still
  // open is told to the log as open at the end.
  void EndProgram(bool handlerMayAnswer);

  // Makes a DOS path ("A:\INSTALL") the current drive and directory at start.
  // False for a drive that does not exist, an empty drive or a missing directory.
  bool SetStartDirectory(const std::string& dosPath);

  // Bytes written through function 40h so far, for the status line.
  uint64_t BytesWritten() const { return bytesWritten_; }
  DosError LastError() const { return lastError_; }
  // When m was last written or relabelled through DOS, as a count that grows
  // with every such call; 0 when never. Tells which disk of a box is the copy disk.
  uint64_t LastWriteOn(const Medium& m) const;

  uint8_t Version() const;                     // 30h
  int CurrentDrive() const;                    // 19h: 0 = A:
  void SelectDrive(int drive);                 // 0Eh: 0 = A:; an invalid drive is ignored
  bool ChangeDir(std::string_view path);       // 3Bh
  bool MakeDir(std::string_view path);         // 39h
  bool GetCurrentDir(int drive, char* buf64);  // 47h: 0 = current, 1 = A:

  int Open(std::string_view name, int mode);        // 3Dh: a handle, or -1
  int Create(std::string_view name, uint8_t attr);  // 3Ch: a handle, or -1
  bool Close(int handle);                           // 3Eh
  // 3Fh, 40h on host memory (the program's own data); bytes moved or -1.
  int32_t Read(int handle, uint8_t* dst, uint16_t count);
  int32_t Write(int handle, const uint8_t* src, uint16_t count);
  // 3Fh, 40h on DOS memory.
  int32_t ReadFar(int handle, FarPtr buffer, uint16_t count);
  int32_t WriteFar(int handle, FarPtr buffer, uint16_t count);
  int32_t Seek(int handle, int32_t offset, int origin);          // 42h: the new position, or -1
  bool GetFileTime(int handle, uint16_t* date, uint16_t* time);  // 5700h
  bool SetFileTime(int handle, uint16_t date, uint16_t time);    // 5701h

  void SetDta(void* dta);  // 1Ah: a host buffer of FindDataLayout::kBytes (40 for FCB calls)
  bool FindFirst(std::string_view pattern, uint8_t attr);  // 4Eh
  bool FindNext();                                         // 4Fh

  // 11h, 13h, 16h, 10h on an extended FCB with attribute 08h: AL (0 or FFh).
  uint8_t FcbFindFirst(const void* fcb);
  uint8_t FcbDelete(const void* fcb);
  uint8_t FcbCreate(const void* fcb);
  uint8_t FcbClose(const void* fcb);

  // Drives below count 0 = current, 1 = A:.
  const uint8_t* AllocationInfo(int drive);  // 1Ch: the media descriptor byte, or null
  // 36h: sectors per cluster, or FFFFh for an invalid drive.
  uint16_t FreeSpace(int drive, uint16_t* freeClusters, uint16_t* bytesPerSector,
                     uint16_t* totalClusters);
  int IoctlRemovable(int drive);  // 4408h: 0 removable, 1 fixed, -1 failure
  // 48h: the segment, or 0 with *largest the largest free block.
  uint16_t Allocate(uint16_t paragraphs, uint16_t* largest);

  void SetCriticalVector(CriticalVector handler) { critical_ = handler; }  // 25h, INT 24h
  void SetBreakVector(BreakVector handler) { break_ = handler; }           // 25h, INT 23h

  void CharOut(uint8_t ch);              // 02h
  void DirectOut(uint8_t ch);            // 06h
  bool InputStatus();                    // 0Bh
  [[noreturn]] void Exit(uint8_t code);  // 4Ch

 private:
  struct OpenFile {
    char letter;
    std::shared_ptr<Medium> medium;
    std::unique_ptr<MediumFile> file;
    uint32_t pos = 0;
    int access = 0;  // 0 read, 1 write, 2 both
  };
  // A match as a search keeps it for FindNext: the fields of the find data,
  // in 24 bytes, as a search may hold every file of a large directory.
  struct Found {
    char name[12];
    uint8_t nameLength;
    uint8_t attr;
    uint16_t date;
    uint16_t time;
    uint32_t size;
  };
  struct Search {
    uint32_t serial = 0;  // 0: a free slot
    std::vector<Found> matches;
    size_t next = 0;
    char letter = 0;
  };
  struct DriveState {
    DosPath cwd;
    const Medium* checkedMedium = nullptr;  // the medium cwd was last checked on
  };
  // A borrowed callable for OnDrive: every DOS call passes a lambda that lives
  // until OnDrive returns, so nothing is copied or allocated.
  class MediumOp {
   public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, MediumOp>) MediumOp(F&& f)
        : fn_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* fn, Medium& m) -> Status {
            return (*static_cast<std::remove_reference_t<F>*>(fn))(m);
          }) {}
    Status operator()(Medium& m) const { return call_(fn_, m); }

   private:
    void* fn_;
    Status (*call_)(void*, Medium&);
  };

  // Runs op on the medium in the drive. A hard error, an empty drive, or (with
  // expect) another medium than the handle's goes to the INT 24h handler:
  // retry runs op again, abort ends the program with status 1.
  Status OnDrive(char letter, bool write, const MediumOp& op, const Medium* expect = nullptr,
                 std::shared_ptr<Medium>* used = nullptr);
  // Parses a path and checks its drive exists.
  bool BeginPath(std::string_view text, PathMode mode, ParsedPath* parsed);
  bool BeginDirPath(std::string_view text, ParsedPath* parsed);
  // The path from the root on medium m, after the current-directory check.
  Status Resolve(Medium& m, const ParsedPath& parsed, DosPath* out);
  // A current directory that is not on a newly inserted disk falls back to the root.
  Status CheckCwd(char letter, Medium& m);
  DriveState& StateOf(char letter) { return drive_[letter - 'A']; }
  char CurrentLetter() const { return char('A' + currentDrive_); }
  // 0 = current, 1 = A:; 0 for a drive DOS does not know.
  char LetterOf(int drive) const;

  void NoteWrite(const Medium* m);
  bool Fail(DosError e);
  // Records a failed status as the last error; true when s is ok.
  bool Succeeded(Status s);
  int Failed(DosError e) {
    lastError_ = e;
    return -1;
  }
  OpenFile* FileOf(int handle);
  int FreeHandle() const;
  int Install(char letter, std::shared_ptr<Medium> medium, std::unique_ptr<MediumFile> file,
              int access);
  void Progress();
  void CheckBreak();
  void FillFindData(const Found& e, uint32_t serial, char letter);
  // An extended FCB asking for the volume label, and its drive.
  bool ReadLabelFcb(const void* fcb, char* letter);

  Memory& memory_;
  DriveTable& drives_;
  Keyboard& keyboard_;
  const MachineConfig& config_;
  RunLog* log_;
  ScreenObserver* observer_ = nullptr;
  bool settling_ = false;  // the program's end settles its disks
  uint64_t bytesWritten_ = 0;
  uint64_t writeCalls_ = 0;
  std::unordered_map<const Medium*, uint64_t> lastWrite_;
  // The entry of the medium written last, which the next write most likely hits.
  const Medium* lastWritten_ = nullptr;
  uint64_t* lastWriteSlot_ = nullptr;
  DosError lastError_ = DosError::kNone;
  int currentDrive_ = 0;
  DriveState drive_[26];
  std::array<std::unique_ptr<OpenFile>, kMaxHandles> files_;
  std::unique_ptr<OpenFile> freeFile_;  // a closed entry, reused by the next open
  uint8_t defaultDta_[128] = {};
  uint8_t* dta_ = defaultDta_;
  std::array<Search, kSearchSlots> searches_;
  uint32_t lastSerial_ = 0;
  uint8_t mediaByte_[26] = {};
  bool blockGiven_ = false;
  CriticalVector critical_ = nullptr;
  BreakVector break_ = nullptr;
};

}  // namespace machine
