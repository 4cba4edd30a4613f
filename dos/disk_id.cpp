/*
 * Reads and changes volume labels through DOS FCB calls, classifies drives and disks, and tests
 * and measures files. The label functions share one extended FCB, one DTA and one text buffer per
 * thread: GetVolumeLabel sets the FCB's drive byte, and the delete and create calls then use it.
 * IsFloppyDrive goes by dosMajorVersion and equipment, which have to be filled in first.
 */
#include "dos/disk_id.h"

#include <cstring>
#include <string_view>

#include "dos/bios.h"
#include "dos/dos.h"
#include "machine/text.h"

thread_local constinit uint8_t dosMajorVersion;
thread_local constinit uint16_t equipment;

namespace {

constexpr size_t kLabelChars = 11;
constexpr uint8_t kExtendedFcbFlag = 0xFF;
constexpr uint8_t kLabelAttribute = 0x08;

// The extended FCB every label call uses, the DTA its search fills, and the last label read.
thread_local uint8_t labelFcb[44] = {kExtendedFcbFlag, 0, 0, 0, 0, 0, kLabelAttribute};
thread_local uint8_t labelDta[64];
thread_local char labelBuffer[12];

char* FcbName() { return reinterpret_cast<char*>(labelFcb + 8); }

std::string_view LabelText(const char* label) {
  return std::string_view(label, strnlen(label, kLabelChars));
}

}  // namespace

void ResetDiskIdState() {
  dosMajorVersion = 0;
  equipment = 0;
  std::memset(labelFcb, 0, sizeof labelFcb);
  labelFcb[0] = kExtendedFcbFlag;
  labelFcb[6] = kLabelAttribute;
  std::memset(labelDta, 0, sizeof labelDta);
  std::memset(labelBuffer, 0, sizeof labelBuffer);
}

void PadLabel(char* field, const char* text) {
  size_t i = 0;
  for (; i < kLabelChars && text[i]; ++i) field[i] = text[i];
  for (; i < kLabelChars; ++i) field[i] = ' ';
}

bool SameLabel(const char* a, const char* b) {
  return machine::SameNoCase(LabelText(a), LabelText(b));
}

char* GetVolumeLabel(char drive) {
  // Clearing bit 5 accepts small letters: 'b' gives 2, as 'B' does. 0 stays the current drive.
  labelFcb[7] = drive == 0 ? 0 : uint8_t((drive & ~0x20) - 'A' + 1);
  // This DTA stays set on return, so a caller with a search of its own has to set its DTA again.
  DosSetDta(labelDta);
  // Every place a wildcard, so that any label matches whatever its length.
  std::memset(FcbName(), '?', 11);
  if (DosFcbFindFirst(labelFcb) != 0) return nullptr;
  char found[12] = {};
  std::memcpy(found, labelDta + 8, 11);
  PadLabel(labelBuffer, found);
  labelBuffer[11] = '\0';
  // The next call overwrites this text.
  return labelBuffer;
}

uint8_t DeleteVolumeLabel() {
  char* label = GetVolumeLabel(0);
  if (!label) return 0;
  // The search left question marks in the name; the exact label replaces them before the delete.
  PadLabel(FcbName(), label);
  return DosFcbDelete(labelFcb);
}

uint8_t SetVolumeLabel(const char* label) {
  // Also leaves the drive byte at 0, so the create below works on the current drive.
  DeleteVolumeLabel();
  char text[12] = {};
  std::strncpy(text, label, 11);
  PadLabel(FcbName(), text);
  uint8_t al = DosFcbCreate(labelFcb);
  if (al == 0) DosFcbClose(labelFcb);
  return al;
}

int IsFloppyDrive(char drive) {
  if (drive == 'B') return 1;
  if (dosMajorVersion >= 3) return DosIoctlRemovable(drive - 0x40) == 0 ? 1 : 0;
  return drive <= char(equipment >> 8) ? 1 : 0;
}

int HardDiskCount() {
  uint8_t count = 0;
  return BiosFixedDiskCount(&count) ? count : 0;
}

uint8_t GetMediaClass(char drive) {
  int number = drive - 0x40;
  const uint8_t* media = DosAllocationInfo(number);
  uint8_t byte = media ? *media : 0;
  // 720K and 1.2M disks share F9h; two sectors to a cluster mark the 720K disk, which gets its own
  // code.
  if (byte == 0xF9) {
    uint16_t freeClusters, bytesPerSector, totalClusters;
    if (DosFreeSpace(number, &freeClusters, &bytesPerSector, &totalClusters) == 2) byte = 0x35;
  }
  return byte;
}

int FileExists(const char* name) {
  int h = DosOpen(name, 0);
  if (h < 0) return 0;
  DosClose(h);
  return 1;
}

int32_t SeekFile(int handle, int32_t offset, int origin) { return DosSeek(handle, offset, origin); }

int32_t FileSize(int handle) {
  // The position is saved and restored, so a file can be measured in the middle of reading.
  int32_t here = SeekFile(handle, 0, 1);
  int32_t end = SeekFile(handle, 0, 2);
  SeekFile(handle, here, 0);
  return end;
}

int32_t FileSizeByName(const char* name) {
  int h = DosOpen(name, 0);
  // A file that cannot be opened gives 0, just like an empty one.
  if (h < 0) return 0;
  int32_t size = FileSize(h);
  DosClose(h);
  return size;
}
