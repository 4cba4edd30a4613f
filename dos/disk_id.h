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
// Copies text into an 11-byte label field, blank-padded, without a terminator.
void PadLabel(char* field, const char* text);
// Compares two 11-character labels ignoring case.
bool SameLabel(const char* a, const char* b);
// Appends a backslash unless path already ends in one, then name; returns path.
char* AppendPath(char* path, const char* name);
// Copies text into a buffer of size bytes, cut to fit and always terminated.
void CopyBounded(char* dst, const char* src, size_t size);
// The part of path after its last backslash, or all of it.
const char* BaseName(const char* path);
