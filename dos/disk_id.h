#pragma once

#include <cstddef>
#include <cstdint>

// Volume labels, floppy and fixed drives, media classes, and file tests.

// Filled from 30h when the process starts.
extern thread_local constinit uint8_t dosMajorVersion;
// Written by the start-up: low byte the BIOS equipment byte, high byte the
// letter of the last floppy drive, which tells floppies apart under DOS 2.
extern thread_local constinit uint16_t equipment;

char* GetVolumeLabel(char drive);  // 0 = current drive; null when there is no label
uint8_t DeleteVolumeLabel();
uint8_t SetVolumeLabel(const char* label);
int IsFloppyDrive(char drive);  // upper-case letter
int HardDiskCount();
uint8_t GetMediaClass(char drive);
int FileExists(const char* name);
int32_t SeekFile(int handle, int32_t offset, int origin);
int32_t FileSize(int handle);
int32_t FileSizeByName(const char* name);
// Copies text into an 11-byte label field, blank-padded, without a terminator.
void PadLabel(char* field, const char* text);
// Compares two 11-character labels ignoring case.
bool SameLabel(const char* a, const char* b);

// Part of ResetProgramState (install/state.h): the version, the equipment and
// the label buffers as at load.
void ResetDiskIdState();
