// Feeds arbitrary bytes as a floppy image or, when the first byte is odd, as
// a hard disk (a partition table with FAT12 or FAT16 partitions, or a volume
// from its first byte, the first byte then choosing partition=): mounts it,
// reads every directory and file it can reach, then writes to it, and checks
// that nothing is written past the volume the boot sector describes, nor
// outside the partition used.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/fat_layout.h"
#include "machine/media/fat_medium.h"
#include "machine/media/hard_disk_image.h"
#include "machine/media/medium.h"
#include "machine/media/sector_device.h"

namespace {

using machine::DirEntry;
using machine::DosPath;
using machine::Medium;
using machine::MediumFile;

// Caps the work on one file, whose size field in a damaged image can claim far more than the image
// holds.
constexpr size_t kMaxReadPerFile = 1 << 20;
// The root is depth 0, so at most nine levels are listed; a directory whose entry leads back to
// itself would otherwise recurse without end.
constexpr int kMaxDepth = 8;
// Counted over the whole tree, not per directory. Once it is passed, each outer level also returns
// at its next entry.
constexpr size_t kMaxEntries = 512;

void ReadAll(Medium& m, const DosPath& path) {
  std::unique_ptr<MediumFile> f;
  if (!m.Open(path, false, &f).ok()) return;
  // 65535 is the largest count a 16-bit DOS read can ask for. A file of 1 MiB or more takes 17
  // full reads, the last starting at 1048560 and allowed to run past the limit.
  static std::vector<uint8_t> buffer(65535);
  uint32_t limit = uint32_t(std::min<size_t>(f->Size(), kMaxReadPerFile));
  for (uint32_t pos = 0; pos < limit;) {
    uint32_t got = 0;
    // A read that succeeds with no bytes must also end the loop, or pos would never advance.
    if (!f->Read(pos, buffer.data(), uint32_t(buffer.size()), &got).ok() || got == 0) break;
    pos += got;
  }
  uint16_t date, time;
  f->GetTime(&date, &time).Ignore();
  f->Close().Ignore();
}

void Walk(Medium& m, const DosPath& dir, int depth, size_t* seen) {
  std::vector<DirEntry> entries;
  if (!m.List(dir, &entries).ok()) return;
  for (const DirEntry& e : entries) {
    if (++*seen > kMaxEntries) return;
    DosPath path = dir;
    path.push_back(e.name);
    DirEntry stat;
    // The result is of no interest; the call is there to run the lookup by path on a name taken
    // from the image.
    m.Stat(path, &stat).Ignore();
    if (e.attr & machine::kAttrDirectory) {
      if (depth < kMaxDepth) Walk(m, path, depth + 1, seen);
    } else {
      ReadAll(m, path);
    }
  }
}

void Change(Medium& m) {
  std::vector<uint8_t> data(5000, 0x5A);
  std::unique_ptr<MediumFile> f;
  uint32_t put = 0;
  if (m.Create({"NEW.BIN"}, 0, &f).ok()) {
    f->Write(0, data.data(), uint32_t(data.size()), &put).Ignore();
    // In DOS a write of zero bytes sets the file's length to the write position, here from 5000
    // down to 100. The next write starts at 9000, beyond the end, and so leaves a gap to be dealt
    // with.
    f->Write(100, nullptr, 0, &put).Ignore();
    f->Write(9000, data.data(), 10, &put).Ignore();
    f->SetTime(0x1C6F, 0x528F).Ignore();
    f->Close().Ignore();
  }
  m.MakeDir({"SUB"}).Ignore();
  if (m.Create({"SUB", "A"}, 0, &f).ok()) {
    f->Write(0, data.data(), uint32_t(data.size()), &put).Ignore();
    f->Close().Ignore();
  }
  std::vector<DirEntry> entries;
  if (m.List({}, &entries).ok()) {
    // Appends to the first plain file in the root, which may be one the image brought along with a
    // damaged cluster chain. The break stops after that one file, whether or not it opened.
    for (const DirEntry& e : entries) {
      if (e.attr & machine::kAttrDirectory) continue;
      if (m.Open({e.name}, true, &f).ok()) {
        f->Write(f->Size(), data.data(), 700, &put).Ignore();
        f->Close().Ignore();
      }
      break;
    }
  }
  m.SetLabel("FUZZ").Ignore();
  m.DeleteLabel().Ignore();
  machine::DiskGeometry g;
  m.Geometry(&g).Ignore();
}

void Exercise(Medium& m) {
  std::string label;
  bool present = false;
  m.GetLabel(&label, &present).Ignore();
  size_t seen = 0;
  Walk(m, {}, 0, &seen);
  Change(m);
  // The second walk reads what the changes left behind, and needs the full entry budget again.
  seen = 0;
  Walk(m, {}, 0, &seen);
}

int FloppyImage(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  auto device = std::make_unique<machine::MemoryDevice>(image);
  // The medium takes ownership of the device, so this plain pointer is kept to inspect the bytes
  // afterwards, while m is still alive.
  machine::MemoryDevice* raw = device.get();
  std::string error;
  std::shared_ptr<Medium> m = machine::MountFatMedium(std::move(device), "fuzz.img", &error);
  if (!m) return 0;
  machine::FatLayout layout;
  std::string why;
  // A volume that mounted must have a boot sector that parses; a disagreement between the two
  // counts as a failure.
  if (!machine::ParseBootSector(data, std::min<size_t>(size, 512), &layout, &why)) std::abort();
  Exercise(*m);
  // A short image may grow as it is written, but only up to the volume described: 512 bytes
  // describing a 360K disk may become 368640 bytes.
  if (raw->bytes().size() > std::max<uint64_t>(size, layout.ImageBytes())) std::abort();
  return 0;
}

int HardDisk(int partition, const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  auto device = std::make_unique<machine::MemoryDevice>(image);
  machine::MemoryDevice* raw = device.get();
  std::string error;
  machine::PartitionEntry used;
  std::shared_ptr<Medium> m =
      machine::OpenHardDisk(std::move(device), "fuzz.img", partition, &error, &used);
  if (!m) return 0;
  Exercise(*m);
  // No sectors means no partition was used: the volume starts at the first byte, so the floppy's
  // size rule applies.
  if (used.sectors == 0) {
    machine::FatLayout layout;
    std::string why;
    if (!machine::ParseBootSector(data, std::min<size_t>(size, 512), &layout, &why)) std::abort();
    if (raw->bytes().size() > std::max<uint64_t>(size, layout.ImageBytes())) std::abort();
    return 0;
  }
  // A partition lies inside the image, and the bytes around it stay.
  uint64_t begin = uint64_t(used.firstSector) * 512, end = begin + uint64_t(used.sectors) * 512;
  // Checked before the comparisons below, which rely on end lying within both buffers. The offsets
  // are 64-bit because sector 8388608 already starts at 4 GiB.
  if (end > size || raw->bytes().size() != size) std::abort();
  if (!std::equal(data, data + begin, raw->bytes().begin())) std::abort();
  if (!std::equal(data + end, data + size, raw->bytes().begin() + long(end))) std::abort();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The remaining bits choose partition 0 to 4: a first byte of 5 gives 2. That byte is then
  // dropped, whereas a floppy image keeps it.
  if (size > 0 && (data[0] & 1)) return HardDisk((data[0] >> 1) % 5, data + 1, size - 1);
  return FloppyImage(data, size);
}
