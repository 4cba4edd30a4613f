#pragma once

// The DOS services (INT 21h) the installer relies on. Drives are numbered as
// DOS numbers them in each call: 0 = A: for 0Eh and 19h; 0 = the current drive
// and 1 = A: for 1Ch, 36h, 47h and 4408h.

#include <cstddef>
#include <cstdint>

#include "machine/far_ptr.h"

using FarPtr = machine::FarPtr;

#pragma pack(push, 1)
// The disk transfer area as find first / find next (4Eh, 4Fh) fill it.
struct FindData {
  uint8_t reserved[21];  // the search state DOS keeps between calls
  uint8_t attrib;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // "NAME.EXT", zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(FindData) == 43);

// Critical-error (INT 24h) handler: gets AH, AL and DI, returns the action in
// AL (1 retry, 2 abort).
using CriticalHandler = uint8_t (*)(uint8_t ah, uint8_t al, uint16_t di);
// Ctrl-C handler (INT 23h).
using BreakHandler = void (*)();

uint8_t DosVersionMajor();                    // 30h
int DosGetDrive();                            // 19h: 0 = A:
void DosSetDrive(int drive);                  // 0Eh: 0 = A:
bool DosChangeDir(const char* path);          // 3Bh
bool DosMakeDir(const char* path);            // 39h
bool DosGetCurrentDir(int drive, char* buf);  // 47h: 64 bytes, without drive and leading backslash

int DosOpen(const char* name, int mode);    // 3Dh: mode 0 read, 1 write, 2 both; a handle, or -1
int DosCreate(const char* name, int attr);  // 3Ch: a handle, or -1
bool DosClose(int handle);                  // 3Eh
// 3Fh, 40h on DOS memory: bytes moved, or -1 on a DOS error.
int32_t DosRead(int handle, FarPtr buffer, uint16_t count);
int32_t DosWrite(int handle, FarPtr buffer, uint16_t count);
// The same on the program's own data (records, line buffers, stream buffers).
int32_t DosReadNear(int handle, void* buffer, uint16_t count);
int32_t DosWriteNear(int handle, const void* buffer, uint16_t count);
int32_t DosSeek(int handle, int32_t offset, int origin);          // 42h: the new position, or -1
bool DosGetFileTime(int handle, uint16_t* date, uint16_t* time);  // 5700h
bool DosSetFileTime(int handle, uint16_t date, uint16_t time);    // 5701h

void DosSetDta(void* dta);                             // 1Ah
bool DosFindFirst(const char* pattern, uint8_t attr);  // 4Eh, into the DTA
bool DosFindNext();                                    // 4Fh

// FCB services on an extended FCB (44 bytes); each returns AL (0 success, FFh failure).
uint8_t DosFcbFindFirst(void* fcb);  // 11h: the match goes to the DTA as an extended FCB
uint8_t DosFcbDelete(void* fcb);     // 13h
uint8_t DosFcbCreate(void* fcb);     // 16h
uint8_t DosFcbClose(void* fcb);      // 10h

// 1Ch: pointer to the media descriptor byte of the drive, or null for an invalid drive.
const uint8_t* DosAllocationInfo(int drive);
// 36h: sectors per cluster, or FFFFh for an invalid drive.
uint16_t DosFreeSpace(int drive, uint16_t* freeClusters, uint16_t* bytesPerSector,
                      uint16_t* totalClusters);
// 4408h: 0 removable, 1 fixed, -1 when the call fails.
int DosIoctlRemovable(int drive);
// 48h: the segment of a new block, or 0; *largest gets the largest free block.
uint16_t DosAllocate(uint16_t paragraphs, uint16_t* largest);
// Host view of count bytes of DOS memory at p (video memory, the copy block).
uint8_t* DosMemory(FarPtr p, size_t count);

// 2Ah: year 1980-2099, month 1-12, day 1-31, weekday 0 = Sunday.
void DosGetDate(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday);
// 2Ch: hours, minutes, seconds and hundredths.
void DosGetTime(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredths);

void DosSetCriticalVector(CriticalHandler handler);  // 25h, INT 24h
void DosSetBreakVector(BreakHandler handler);        // 25h, INT 23h

void DosCharOut(uint8_t ch);              // 02h: checks for a break first
void DosDirectOut(uint8_t ch);            // 06h
bool DosInputStatus();                    // 0Bh: checks for a break first
[[noreturn]] void DosExit(uint8_t code);  // 4Ch
