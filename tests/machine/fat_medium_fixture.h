#pragma once

// Helpers shared by the FAT medium's tests: where a fresh 1.44M image keeps
// its tables, and status checks and appends through the medium.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/media/medium.h"

namespace fat_test {

// The 1.44M layout: FAT copies at sectors 1 and 10, the root at 19, data at 33.
constexpr size_t kFat0 = 512;
constexpr size_t kFatBytes = 9 * 512;
constexpr size_t kRoot = 19 * 512;
constexpr size_t kData = 33 * 512;

inline size_t RootSlot(size_t i) { return kRoot + i * 32; }

inline void ExpectStatus(const machine::Status& got, const machine::Status& want) {
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.critical, want.critical);
}

inline machine::Status Append(machine::Medium& m, const machine::DosPath& path,
                              const std::string& data, uint32_t* put) {
  std::unique_ptr<machine::MediumFile> f;
  machine::Status st = m.Open(path, true, &f);
  if (!st.ok()) return st;
  st = f->Write(f->Size(), reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()),
                put);
  machine::Status closed = f->Close();
  return st.ok() ? closed : st;
}

}  // namespace fat_test
