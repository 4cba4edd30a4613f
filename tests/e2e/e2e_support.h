#pragma once

// Helpers of the whole-program tests: host files and trees, runs of the
// program and of host tools, screen files, FAT images and the demo disks.

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "machine/config.h"
#include "support/run_binary.h"
#include "support/test_data.h"

namespace e2e {

using testing_support::Pattern;

// Seconds since the epoch of a local date and time, as DOS sees a host file's time.
std::time_t LocalStamp(int year, int month, int day, int hour, int minute, int second);

// Writes a host file below root (parents made) with the given modification time.
void WriteFile(const std::string& root, const std::string& name, const std::string& bytes,
               std::time_t mtime);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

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

// A program built beside tarninst (the demo generator), or empty when it is missing.
std::string BuiltTool(const std::string& name);

// Runs a host command; returns its standard output, its exit status in *status.
std::string RunCommand(const std::vector<std::string>& argv, int* status);

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// The cells of one screen row (0 to 24) of a screen file, one code point each, padded
// with blanks to 80.
std::u32string Cells(const std::string& screen, int row);

// The text of a row as UTF-8, trailing blanks removed: the whole row, or the
// cells [col, col + width).
std::string ScreenRow(const std::string& screen, int row, int col = 0, int width = 80);

// Two screen files (text and, when present, attributes) agree in every cell outside
// the inclusive rectangle; a rectangle with left > right compares every cell.
::testing::AssertionResult SameOutside(const std::string& a, const std::string& b, int left,
                                       int top, int right, int bottom);

// The texts of the screens written with --screens into dir, in order.
std::vector<std::string> ScreensIn(const std::string& dir);

// The screens of a --screens directory that show the fragment.
std::vector<std::string> ScreensShowing(const std::string& dir, const std::string& fragment);

// True when mformat, mcopy, mlabel, mdir and fsck.fat are installed.
bool HaveImageTools();

// Makes a 1.44M FAT image labelled label holding the tree of dir, dates kept.
bool MakeImage(const std::string& image, const std::string& dir, const std::string& label);

// The file system check of fsck.fat -n passes.
::testing::AssertionResult FsckClean(const std::string& image);

// Every entry of an image as mdir -/ -b lists it ("::/FONTS/", "::/README").
std::vector<std::string> ImageEntries(const std::string& image);

// The volume label of a FAT image as mtools reads it, trailing blanks removed.
std::string ImageLabel(const std::string& image);

// Copies every file and directory of a FAT image into dir, keeping their times.
void ExtractImage(const std::string& image, const std::string& dir);

// Writes the demo disks into dir with the tarn_demo generator built beside tarninst;
// false when the generator is missing or fails.
bool WriteDemoDisks(const std::string& dir);

// The keys of the demo installation onto C:\TARN3 from the four disks of drive A:
// (box positions 1 to 4): one printer, the samples, no README.
extern const char* const kDemoOntoC;

// One wait of an unattended installation: the text on the screen, the medium the
// user would put into the drive first (0: none), and the key.
struct Step {
  const char* expect;
  const char* drive;
  int medium;
  const char* key;
};

// The key script of the steps, with the insert lines or without them.
std::string StepScript(const std::vector<Step>& steps, bool inserts);

// Backspaces enough to clear the destination field.
extern const char* const kClearField;

// Drive A: holds the four source media (1 to 4), drive B: the new 360K images from 2 on.
extern const std::vector<Step> kTwoDrives360K;

// One floppy drive: sources and the destination 1.44M image 5 share drive A:.
extern const std::vector<Step> kOneDrive144M;

// The four demo source disks as directory media of drive A:, in the order
// PROGRAM, PRINTER, UTILITY, SAMPLE (box positions 1 to 4).
std::vector<std::string> DemoSourceArgs(const std::string& demo);

// The machine of an in-process run of the demo: those four disks in drive A:'s
// box, dest as drive C:, a fixed clock, a report beside dest.
machine::MachineConfig DemoConfig(const std::string& demo, const std::string& dest);

// One installed file: its path below the destination root and its source below the
// demo directory.
struct InstalledFile {
  std::string dest;
  std::string source;
};

// What the demo script installs for a destination class (1 360K, 2 720K/1.2M, 3 1.44M
// or fixed disk), with the clip-art library on a fixed disk only, plus the named driver
// files of the Printer Disk.
std::vector<InstalledFile> DemoInstallation(int destClass, bool fixedDisk,
                                            const std::vector<std::string>& drivers);

// The files below root are exactly the expected ones, each holding its source's bytes
// and time.
::testing::AssertionResult HoldsExactly(const std::string& root, const std::string& demo,
                                        const std::vector<InstalledFile>& expected);

}  // namespace e2e
