/*
 * Builds directory media over a temporary host directory and drives them through the Medium and
 * MediumFile calls, so a test can compare the DOS view with what the host holds. The makers hand
 * back a shared medium, which the other helpers take by reference. Status results become text
 * through Str, which the expectation macros compare or print. Failed checks here are non-fatal:
 * the helper carries on and still returns a value.
 */
#pragma once

// Helpers shared by the directory medium's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/media/dir_medium.h"
#include "machine/media/media_run.h"
#include "support/test_machine.h"

namespace machine::dir_test {

using testing_support::TempDir;

inline std::shared_ptr<Medium> Floppy(const TempDir& dir, const char* format = "1.44M",
                                      std::optional<std::string> label = {}, bool readOnly = false,
                                      std::shared_ptr<MediaRun> run = nullptr) {
  // fixed keeps its default here; the format, looked up by name, gives the disk its size.
  DirMediumOptions o;
  o.hostDir = dir.str();
  o.run = std::move(run);
  o.format = FindFloppyFormat(format);
  o.label = label;
  o.readOnly = readOnly;
  std::string error;
  auto m = MakeDirMedium(o, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

// run: the run the medium shares with others; null, one of its own.
inline std::shared_ptr<Medium> Fixed(const TempDir& dir, std::shared_ptr<MediaRun> run = nullptr) {
  DirMediumOptions o;
  o.hostDir = dir.str();
  o.run = std::move(run);
  o.fixed = true;
  std::string error;
  auto m = MakeDirMedium(o, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

// The prefix keeps the two kinds apart, so a hard error never compares equal to a DOS error with
// the same number. The host errno is left out.
inline std::string Str(Status s) {
  if (s.hard()) return "hard " + std::to_string(s.critical);
  return "error " + std::to_string(int(s.error));
}

#define EXPECT_OK(expr) EXPECT_TRUE((expr).ok()) << Str(expr)
#define EXPECT_DOS_ERROR(expr, e) EXPECT_EQ(Str(expr), Str(Status::Fail(DosError::e)))
#define EXPECT_WRITE_PROTECTED(expr) \
  EXPECT_EQ(Str(expr), Str(Status::Hard(Critical::kWriteProtected)))

inline std::vector<std::string> Names(Medium& m, const DosPath& dir) {
  std::vector<DirEntry> entries;
  EXPECT_OK(m.List(dir, &entries));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

inline std::string ReadAll(Medium& m, const DosPath& path) {
  std::unique_ptr<MediumFile> f;
  Status s = m.Open(path, false, &f);
  if (!s.ok()) return "<" + Str(s) + ">";
  // Asks for 16 bytes more than Size() reports, so data beyond the reported size would show up;
  // the resize to got then trims the unused tail.
  std::string data(f->Size() + 16, '\0');
  uint32_t got = 0;
  EXPECT_OK(f->Read(0, reinterpret_cast<uint8_t*>(data.data()), uint32_t(data.size()), &got));
  data.resize(got);
  EXPECT_OK(f->Close());
  return data;
}

// Returns the count stored, which can be below data.size() even when the write succeeds, as on a
// full floppy.
inline uint32_t Put(MediumFile& f, uint32_t pos, const std::string& data) {
  uint32_t put = 0;
  EXPECT_OK(
      f.Write(pos, reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()), &put));
  return put;
}

// The file comes back still open, for the caller to close, or null if the create failed.
inline std::unique_ptr<MediumFile> CreateWith(Medium& m, const DosPath& path,
                                              const std::string& data) {
  std::unique_ptr<MediumFile> f;
  EXPECT_OK(m.Create(path, 0, &f));
  if (f) {
    EXPECT_EQ(Put(*f, 0, data), data.size());
  }
  return f;
}

inline uint32_t FreeClusters(Medium& m) {
  DiskGeometry g;
  EXPECT_OK(m.Geometry(&g));
  return g.freeClusters;
}

inline std::vector<std::string> HostNames(const TempDir& dir) {
  std::vector<std::string> names;
  // Iteration order is unspecified, hence the sort; dot files are included.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// For example, 1 June 1993 gives 13 << 9 | 6 << 5 | 1 = 6849.
inline uint16_t DosDate(int y, int mo, int d) { return uint16_t((y - 1980) << 9 | mo << 5 | d); }
// Seconds are stored halved, so an odd second rounds down to the even one before it.
inline uint16_t DosTime(int h, int mi, int s) { return uint16_t(h << 11 | mi << 5 | s / 2); }

inline time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace machine::dir_test
