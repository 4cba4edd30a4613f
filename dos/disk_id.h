#pragma once

#include <cstddef>
#include <cstdint>

// Volume labels, floppy and fixed drives, media classes, and file tests.

extern uint8_t dosMajorVersion;  // filled from 30h when the process starts

char* GetVolumeLabel(char drive);  // 0 = current drive; null when there is no label
uint8_t DeleteVolumeLabel();
uint8_t SetVolumeLabel(const char* label);
int IsFloppyDrive(char drive);  // upper-case letter
int HardDiskCount();
uint8_t GetMediaClass(char drive);
void SetDestClass(char drive);
int FileExists(const char* name);
int32_t SeekFile(int handle, int32_t offset, int origin);
int32_t FileSize(int handle);
int32_t FileSizeByName(const char* name);
// Compares two 11-character labels ignoring case.
bool SameLabel(const char* a, const char* b);
