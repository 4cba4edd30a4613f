#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"

namespace e2e {

// Seconds since the epoch of a local date and time, as DOS sees a host file's time.
std::time_t LocalStamp(int year, int month, int day, int hour, int minute, int second);

// Writes a host file below root (parents made) with the given modification time.
void WriteFile(const std::string& root, const std::string& name, const std::string& bytes,
               std::time_t mtime);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Deterministic bytes of the given size, different for every seed.
std::string Pattern(const std::string& seed, size_t size);

// A source disk for a test: files below a host directory, with their times.
struct FixtureFile {
  std::string name;  // host path below the disk, "SUB/A.TXT"
  std::string bytes;
  std::time_t mtime;
};
void WriteDisk(const std::string& root, const std::vector<FixtureFile>& files);

// Every entry below root, one line each: path, kind, size, modification time and a hash
// of the contents. Two equal digests mean an untouched tree.
std::string TreeDigest(const std::string& root);

// The regular files below root, as sorted relative paths ("SUB/A.TXT").
std::vector<std::string> FileList(const std::string& root);

// dst holds the bytes of src and src's time at DOS's 2-second resolution (seconds cut
// to an even number, as a DOS directory entry stores them).
::testing::AssertionResult InstalledCopy(const std::string& src, const std::string& dst);

// The run ended with status; a failure shows the final screen and the messages.
::testing::AssertionResult EndedWith(const testing_support::BinaryRun& run, int status);

// Row r (0 to 24) of a screen file, trailing blanks removed.
std::string ScreenRow(const std::string& screen, int row);

// The texts of the screens written with --screens into dir, in order.
std::vector<std::string> ScreensIn(const std::string& dir);

// A program built beside tarninst (the demo generator), or empty when it is missing.
std::string BuiltTool(const std::string& name);

// Runs a host command; returns its standard output, its exit status in *status.
std::string RunCommand(const std::vector<std::string>& argv, int* status);

// True when the mtools commands that read FAT images are installed.
bool HaveMtools();

// The volume label of a FAT image as mtools reads it, trailing blanks removed.
std::string ImageLabel(const std::string& image);

// Copies every file and directory of a FAT image into dir, keeping their times.
void ExtractImage(const std::string& image, const std::string& dir);

}  // namespace e2e
