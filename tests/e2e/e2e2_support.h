#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace e2e2 {

// Writes the demo disks into dir with the tarn_demo generator built beside tarninst;
// false when the generator is missing or fails.
bool WriteDemoDisks(const std::string& dir);

// The four demo source disks as directory media of drive A:, in the order
// PROGRAM, PRINTER, UTILITY, SAMPLE (box positions 1 to 4).
std::vector<std::string> DemoSourceArgs(const std::string& demo);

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

// The cells of one screen row (0 to 24) of a screen file, one code point each, padded
// with blanks to 80.
std::u32string Cells(const std::string& screen, int row);

// The text in cells [col, col + width) of a row as UTF-8, trailing blanks removed.
std::string CellText(const std::string& screen, int row, int col, int width);

// Two screen files (text and, when present, attributes) agree in every cell outside
// the inclusive rectangle; a rectangle with left > right compares every cell.
::testing::AssertionResult SameOutside(const std::string& a, const std::string& b, int left,
                                       int top, int right, int bottom);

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

// Copies the whole tree of an image into dir, dates kept.
void ExtractTree(const std::string& image, const std::string& dir);

}  // namespace e2e2
