// Feeds arbitrary bytes as an ImageDisk file: unpacking must stay inside the
// input and the limit, and whatever it unpacks to is mounted as a
// write-protected floppy and read through.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/media/fat_medium.h"
#include "machine/media/imd_image.h"
#include "machine/media/sector_device.h"

namespace {

constexpr size_t kLimit = 4u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> raw;
  std::string why;
  if (!machine::UnpackImd(data, size, kLimit, &raw, &why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (raw.size() > kLimit || raw.empty()) std::abort();
  auto device = std::make_unique<machine::MemoryDevice>(raw, true);
  std::string error;
  std::shared_ptr<machine::Medium> m = machine::MountFatMedium(std::move(device), "f.imd", &error);
  if (!m) return 0;
  std::vector<machine::DirEntry> entries;
  m->List({}, &entries).Ignore();
  for (const machine::DirEntry& e : entries) {
    std::unique_ptr<machine::MediumFile> f;
    if (!m->Open({e.name}, false, &f).ok()) continue;
    std::vector<uint8_t> buf(4096);
    uint32_t got = 0;
    f->Read(0, buf.data(), uint32_t(buf.size()), &got).Ignore();
    f->Close().Ignore();
  }
  return 0;
}
