#pragma once

// Helpers shared by the tests of the names the directory medium keeps and the
// writes it holds back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/machine/dir_medium_fixture.h"

namespace machine::cache_test {

using testing_support::TempDir;

// A fixed disk on dir, or a floppy of the format; run, when given, is the run
// it shares with other media (one of its own otherwise).
inline std::shared_ptr<Medium> Make(const TempDir& dir, const char* format = nullptr,
                                    std::shared_ptr<MediaRun> run = nullptr) {
  return format ? dir_test::Floppy(dir, format, {}, false, std::move(run))
                : dir_test::Fixed(dir, std::move(run));
}

// The bytes of a file through the medium, or "<absent>" when it does not open.
inline std::string ReadBack(Medium& m, const DosPath& path) {
  std::unique_ptr<MediumFile> f;
  if (!m.Open(path, false, &f).ok()) return "<absent>";
  std::string data(f->Size(), '\0');
  uint32_t got = 0;
  EXPECT_TRUE(
      f->Read(0, reinterpret_cast<uint8_t*>(data.data()), uint32_t(data.size()), &got).ok());
  data.resize(got);
  return data;
}

}  // namespace machine::cache_test
