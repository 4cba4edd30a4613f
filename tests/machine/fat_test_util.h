#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/fat_layout.h"
#include "machine/media/fat_medium.h"
#include "machine/media/floppy_format.h"
#include "machine/media/medium.h"
#include "machine/media/sector_device.h"
#include "support/test_data.h"

namespace fat_test {

inline const machine::FloppyFormat& Format(const char* name) {
  return *machine::FindFloppyFormat(name);
}

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

// A medium on an image in memory; the device stays reachable for inspection.
struct MemoryMedium {
  machine::MemoryDevice* device = nullptr;
  std::shared_ptr<machine::Medium> medium;
};

inline MemoryMedium Mount(std::vector<uint8_t> image, bool writeProtected = false) {
  auto device = std::make_unique<machine::MemoryDevice>(std::move(image), writeProtected);
  MemoryMedium m;
  m.device = device.get();
  std::string error;
  m.medium = machine::MountFatMedium(std::move(device), "test.img", &error);
  return m;
}

inline MemoryMedium Fresh(const char* format = "1.44M") {
  return Mount(machine::FormatImage(Format(format), 0x12345678));
}

// Writes a whole file in one call, closes it and returns the bytes stored.
inline uint32_t WriteFile(machine::Medium& m, const machine::DosPath& path, const std::string& data,
                          uint8_t attr = 0) {
  std::unique_ptr<machine::MediumFile> f;
  if (!m.Create(path, attr, &f).ok()) return 0;
  uint32_t put = 0;
  machine::Status written =
      f->Write(0, reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()), &put);
  machine::Status closed = f->Close();
  return written.ok() && closed.ok() ? put : 0;
}

inline machine::Status ReadFile(machine::Medium& m, const machine::DosPath& path,
                                std::string* out) {
  std::unique_ptr<machine::MediumFile> f;
  machine::Status st = m.Open(path, false, &f);
  if (!st.ok()) return st;
  out->assign(f->Size(), '\0');
  uint32_t got = 0;
  st = f->Read(0, reinterpret_cast<uint8_t*>(out->data()), f->Size(), &got);
  out->resize(got);
  return st;
}

inline std::vector<std::string> Names(machine::Medium& m, const machine::DosPath& dir) {
  std::vector<machine::DirEntry> entries;
  std::vector<std::string> names;
  if (!m.List(dir, &entries).ok()) return {"<error>"};
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// Bytes that differ from one position to the next, so a misplaced cluster shows.
using testing_support::Pattern;

// Runs a shell command with the mtools settings the tests rely on; the
// output (stdout and stderr) goes to *out.
inline int RunTool(const std::string& command, std::string* out = nullptr) {
  std::string full = "MTOOLS_SKIP_CHECK=1 TZ=UTC " + command + " 2>&1";
  FILE* p = ::popen(full.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = ::pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveTools() {
  return RunTool("command -v mformat mcopy mmd mlabel mattrib mdel mtype mdir fsck.fat") == 0;
}

}  // namespace fat_test
