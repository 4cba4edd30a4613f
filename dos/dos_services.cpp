/*
 * Gives the installer its DOS calls as plain functions, each passed on to the current machine.
 * Most go to that machine's DOS kernel, while memory views go to its memory and the date and time
 * to its clock. No state is kept here: handles, the current drive and the search in progress
 * belong to the machine, so one must have been made current before the first call. Paths are
 * turned into bounded views on the way, and other pointers go through as the caller gave them.
 */
#include <cstddef>
#include <cstring>

#include "dos/dos.h"
#include "machine/clock.h"
#include "machine/machine.h"

namespace {

using machine::FindDataLayout;

// The packed record and the machine's layout constants describe the same bytes, so a field moved
// on one side alone must stop the build. With 21 reserved bytes the attribute sits at 21, the time
// at 22, the date at 24, the size at 26 and the name at 30, 43 bytes in all.
static_assert(offsetof(FindData, attrib) == FindDataLayout::kAttrib);
static_assert(offsetof(FindData, time) == FindDataLayout::kTime);
static_assert(offsetof(FindData, date) == FindDataLayout::kDate);
static_assert(offsetof(FindData, size) == FindDataLayout::kSize);
static_assert(offsetof(FindData, name) == FindDataLayout::kName);
static_assert(sizeof(FindData) == FindDataLayout::kBytes);

// Looked up afresh on each call, because the current machine can be replaced between runs; a kept
// reference would outlive it.
machine::DosKernel& Dos() { return machine::Current().dos; }

// DOS reads a path up to its terminator; nothing longer than its 128-byte
// buffers is a path, so a missing terminator is not read past that.
std::string_view PathText(const char* path) {
  // A null path becomes an empty view, since strnlen must not be given null.
  if (!path) return {};
  // The extra character keeps an overlong path recognisable: it comes out one longer than the
  // limit instead of being cut to a length that fits.
  return std::string_view(path, strnlen(path, machine::kMaxPathText + 1));
}

}  // namespace

uint8_t DosVersionMajor() { return Dos().Version(); }
int DosGetDrive() { return Dos().CurrentDrive(); }
void DosSetDrive(int drive) { Dos().SelectDrive(drive); }
bool DosChangeDir(const char* path) { return Dos().ChangeDir(PathText(path)); }
bool DosMakeDir(const char* path) { return Dos().MakeDir(PathText(path)); }
// No size is passed along, so buf must have room for the full 64 bytes.
bool DosGetCurrentDir(int drive, char* buf) { return Dos().GetCurrentDir(drive, buf); }

int DosOpen(const char* name, int mode) { return Dos().Open(PathText(name), mode); }
int DosCreate(const char* name, int attr) { return Dos().Create(PathText(name), uint8_t(attr)); }
bool DosClose(int handle) { return Dos().Close(handle); }

int32_t DosRead(int handle, FarPtr buffer, uint16_t count) {
  return Dos().ReadFar(handle, buffer, count);
}

int32_t DosWrite(int handle, FarPtr buffer, uint16_t count) {
  return Dos().WriteFar(handle, buffer, count);
}

int32_t DosReadNear(int handle, void* buffer, uint16_t count) {
  return Dos().Read(handle, static_cast<uint8_t*>(buffer), count);
}

int32_t DosWriteNear(int handle, const void* buffer, uint16_t count) {
  return Dos().Write(handle, static_cast<const uint8_t*>(buffer), count);
}

int32_t DosSeek(int handle, int32_t offset, int origin) {
  return Dos().Seek(handle, offset, origin);
}

bool DosGetFileTime(int handle, uint16_t* date, uint16_t* time) {
  return Dos().GetFileTime(handle, date, time);
}

bool DosSetFileTime(int handle, uint16_t date, uint16_t time) {
  return Dos().SetFileTime(handle, date, time);
}

void DosSetDta(void* dta) { Dos().SetDta(dta); }
// The match lands in the area last given to DosSetDta, so set that first and keep it alive and
// unchanged until the last DosFindNext.
bool DosFindFirst(const char* pattern, uint8_t attr) {
  return Dos().FindFirst(PathText(pattern), attr);
}
bool DosFindNext() { return Dos().FindNext(); }

uint8_t DosFcbFindFirst(void* fcb) { return Dos().FcbFindFirst(fcb); }
uint8_t DosFcbDelete(void* fcb) { return Dos().FcbDelete(fcb); }
uint8_t DosFcbCreate(void* fcb) { return Dos().FcbCreate(fcb); }
uint8_t DosFcbClose(void* fcb) { return Dos().FcbClose(fcb); }

const uint8_t* DosAllocationInfo(int drive) { return Dos().AllocationInfo(drive); }

uint16_t DosFreeSpace(int drive, uint16_t* freeClusters, uint16_t* bytesPerSector,
                      uint16_t* totalClusters) {
  return Dos().FreeSpace(drive, freeClusters, bytesPerSector, totalClusters);
}

int DosIoctlRemovable(int drive) { return Dos().IoctlRemovable(drive); }
uint16_t DosAllocate(uint16_t paragraphs, uint16_t* largest) {
  return Dos().Allocate(paragraphs, largest);
}

uint8_t* DosMemory(FarPtr p, size_t count) { return machine::Current().memory.At(p, count); }

void DosSetCriticalVector(CriticalHandler handler) { Dos().SetCriticalVector(handler); }
void DosSetBreakVector(BreakHandler handler) { Dos().SetBreakVector(handler); }

void DosCharOut(uint8_t ch) { Dos().CharOut(ch); }
void DosDirectOut(uint8_t ch) { Dos().DirectOut(ch); }
bool DosInputStatus() { return Dos().InputStatus(); }
// Declared [[noreturn]], so Exit must leave by some other way than returning; coming back here
// would be undefined behaviour.
void DosExit(uint8_t code) { Dos().Exit(code); }

void DosGetDate(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday) {
  // One reading supplies all four fields, so they agree even at midnight. DosGetDate and
  // DosGetTime read separately, so a caller that needs both can still straddle a day change.
  machine::ClockTime t = machine::Current().clock().Now();
  *year = uint16_t(t.year);
  *month = uint8_t(t.month);
  *day = uint8_t(t.day);
  *weekday = uint8_t(t.weekday);
}

void DosGetTime(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredths) {
  machine::ClockTime t = machine::Current().clock().Now();
  *hour = uint8_t(t.hour);
  *minute = uint8_t(t.minute);
  *second = uint8_t(t.second);
  *hundredths = uint8_t(t.hundredths);
}
