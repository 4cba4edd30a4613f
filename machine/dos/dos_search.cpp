// Directory searches (1Ah, 4Eh, 4Fh) and the volume-label services on
// extended FCBs (11h, 13h, 16h, 10h).
#include <algorithm>
#include <cstring>

#include "machine/dos/dos_kernel.h"
#include "machine/drives.h"
#include "machine/little_endian.h"
#include "machine/media/dos_name.h"
#include "machine/text.h"

namespace machine {
namespace {

// The search id in the DTA's reserved bytes, where DOS keeps its own state.
constexpr size_t kSerialAt = 13;
// Offsets count from the FFh byte that starts an extended FCB: the attribute at 6, the drive
// number at 7, the 11 name bytes at 8 to 18.
constexpr size_t kFcbDriveAt = 7;
constexpr size_t kFcbNameAt = 8;
constexpr size_t kFcbAttrAt = 6;
constexpr uint8_t kExtendedFcb = 0xFF;
constexpr uint8_t kFcbOk = 0x00;
constexpr uint8_t kFcbFail = 0xFF;

// DOS's attribute rule: plain, read-only and archived files always match;
// hidden, system files and directories only when the mask has their bits.
bool Visible(uint8_t attr, uint8_t mask) {
  // The volume bit counts as special too. With a mask of 10h a hidden file fails, as 02h & 1Eh &
  // ~10h leaves 02h, while a directory leaves 0 and matches.
  uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;
  return (attr & special & ~mask) == 0;
}

// '?' in an FCB name matches any character; letters match either case.
bool FcbNameMatches(const uint8_t* fcbName, const std::string& label11) {
  return MatchesFcbPattern(std::string_view(reinterpret_cast<const char*>(fcbName), 11), label11);
}

}  // namespace

void DosKernel::SetDta(void* dta) { dta_ = dta ? static_cast<uint8_t*>(dta) : defaultDta_; }

void DosKernel::FillFindData(const Found& e, uint32_t serial, char letter) {
  std::memset(dta_, 0, FindDataLayout::kBytes);
  dta_[FindDataLayout::kReserved] = uint8_t(letter - 'A' + 1);
  Put32(dta_ + FindDataLayout::kReserved + kSerialAt, serial);
  dta_[FindDataLayout::kAttrib] = e.attr;
  Put16(dta_ + FindDataLayout::kTime, e.time);
  Put16(dta_ + FindDataLayout::kDate, e.date);
  Put32(dta_ + FindDataLayout::kSize, e.size);
  std::memcpy(dta_ + FindDataLayout::kName, e.name, e.nameLength);
}

bool DosKernel::FindFirst(std::string_view text, uint8_t attr) {
  ParsedPath p;
  if (!BeginPath(text, PathMode::kPattern, &p)) return false;
  if (p.pattern.empty()) return Fail(DosError::kFileNotFound);
  std::vector<Found> matches;
  auto add = [&matches](const DirEntry& e) {
    Found f{};
    f.nameLength = uint8_t(std::min<size_t>(e.name.size(), sizeof f.name));
    std::memcpy(f.name, e.name.data(), f.nameLength);
    f.attr = e.attr;
    f.date = e.date;
    f.time = e.time;
    f.size = e.size;
    matches.push_back(f);
  };
  Status s = OnDrive(p.drive, false, [&](Medium& m) {
    matches.clear();
    DosPath dir;
    Status r = Resolve(m, p, &dir);
    if (!r.ok()) return r;
    // A mask of exactly 08h finds the volume label alone, in the root.
    if (attr == kAttrVolume) {
      DirEntry e;
      r = m.Stat(dir, &e);
      if (!r.ok()) return r.hard() ? r : Status::Fail(DosError::kPathNotFound);
      if (!dir.empty()) return Status::Ok();
      std::string label;
      bool present = false;
      r = m.GetLabel(&label, &present);
      if (!r.ok()) return r;
      if (present && MatchesFcbName(p.pattern, label))
        add({FromFcbName(label), kAttrVolume, 0, 0, 0});
      return Status::Ok();
    }
    // The pattern takes its FCB form once for the whole directory.
    FcbChars want = ToFcbChars(p.pattern);
    std::string_view wantView(want.data(), want.size());
    r = m.ListEach(dir, [&](const DirEntry& e) {
      FcbChars have = ToFcbChars(e.name);
      if (Visible(e.attr, attr) &&
          MatchesFcbPattern(wantView, std::string_view(have.data(), have.size())))
        add(e);
    });
    if (!r.ok()) return r;
    if (!dir.empty() && (attr & kAttrDirectory)) {
      DirEntry self;
      r = m.Stat(dir, &self);
      if (!r.ok()) return r;
      // "." and ".." come first, as a real directory holds them.
      size_t listed = matches.size();
      for (const char* dot : {".", ".."})
        if (MatchesFcbName(p.pattern, dot)) add({dot, kAttrDirectory, 0, self.date, self.time});
      std::rotate(matches.begin(), matches.begin() + ptrdiff_t(listed), matches.end());
    }
    return Status::Ok();
  });
  if (!Succeeded(s)) return false;
  if (matches.empty()) return Fail(DosError::kNoMoreFiles);

  if (++lastSerial_ == 0) ++lastSerial_;
  // Slots are reused oldest first, so a search left unfinished costs nothing.
  Search& slot = searches_[lastSerial_ % kSearchSlots];
  slot.serial = lastSerial_;
  slot.matches = std::move(matches);
  slot.next = 1;
  slot.letter = p.drive;
  FillFindData(slot.matches[0], slot.serial, slot.letter);
  return true;
}

bool DosKernel::FindNext() {
  uint32_t serial = Le32(dta_ + FindDataLayout::kReserved + kSerialAt);
  Search& slot = searches_[serial % kSearchSlots];
  // If a newer search has taken the slot, its serial differs and the old search ends as if it had
  // run out.
  if (serial == 0 || slot.serial != serial) return Fail(DosError::kNoMoreFiles);
  if (slot.next >= slot.matches.size()) {
    slot = Search{};
    return Fail(DosError::kNoMoreFiles);
  }
  FillFindData(slot.matches[slot.next++], slot.serial, slot.letter);
  return true;
}

bool DosKernel::ReadLabelFcb(const void* fcb, char* letter) {
  const uint8_t* b = static_cast<const uint8_t*>(fcb);
  // Null is tested first, before a byte is read. The attribute must be exactly 08h, so FCBs for
  // ordinary files are refused by the four services here.
  if (!b || b[0] != kExtendedFcb || b[kFcbAttrAt] != kAttrVolume) return false;
  *letter = LetterOf(b[kFcbDriveAt]);
  return *letter != 0;
}

uint8_t DosKernel::FcbFindFirst(const void* fcb) {
  char letter;
  if (!ReadLabelFcb(fcb, &letter)) return kFcbFail;
  std::string label;
  bool present = false;
  Status s = OnDrive(letter, false, [&](Medium& m) { return m.GetLabel(&label, &present); });
  // A volume-only search finds the label whatever name the FCB holds.
  if (!s.ok() || !present) return kFcbFail;
  label.resize(11, ' ');
  // 40 bytes cover the 7-byte prefix, the drive byte and a 32-byte directory entry.
  std::memset(dta_, 0, 40);
  dta_[0] = kExtendedFcb;
  dta_[kFcbAttrAt] = kAttrVolume;
  dta_[kFcbDriveAt] = uint8_t(letter - 'A' + 1);
  std::memcpy(dta_ + kFcbNameAt, label.data(), 11);
  dta_[kFcbNameAt + 11] = kAttrVolume;  // the directory entry's attribute byte
  return kFcbOk;
}

uint8_t DosKernel::FcbDelete(const void* fcb) {
  char letter;
  if (!ReadLabelFcb(fcb, &letter)) return kFcbFail;
  const uint8_t* name = static_cast<const uint8_t*>(fcb) + kFcbNameAt;
  Status s = OnDrive(letter, true, [&](Medium& m) {
    std::string label;
    bool present = false;
    Status r = m.GetLabel(&label, &present);
    if (!r.ok()) return r;
    if (!present || !FcbNameMatches(name, label)) return Status::Fail(DosError::kFileNotFound);
    return m.DeleteLabel();
  });
  return Succeeded(s) ? kFcbOk : kFcbFail;
}

uint8_t DosKernel::FcbCreate(const void* fcb) {
  char letter;
  if (!ReadLabelFcb(fcb, &letter)) return kFcbFail;
  const char* name = static_cast<const char*>(fcb) + kFcbNameAt;
  std::string label(name, 11);
  Status s = OnDrive(letter, true, [&](Medium& m) { return m.SetLabel(label); });
  return Succeeded(s) ? kFcbOk : kFcbFail;
}

// FcbCreate has already set the label, so closing only checks the FCB.
uint8_t DosKernel::FcbClose(const void* fcb) {
  char letter;
  return ReadLabelFcb(fcb, &letter) ? kFcbOk : kFcbFail;
}

}  // namespace machine
