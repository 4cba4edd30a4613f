#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/config.h"
#include "support/test_data.h"
#include "support/test_machine.h"

namespace copy_test {

// A DOS packed date and time.
struct DosStamp {
  uint16_t date = 0;
  uint16_t time = 0;
  bool operator==(const DosStamp&) const = default;
};

// 1994-05-17 13:45:30, the stamp every source file gets.
constexpr DosStamp kSourceStamp = {uint16_t((14 << 9) | (5 << 5) | 17),
                                   uint16_t((13 << 11) | (45 << 5) | 15)};

// Answers each disk prompt as a user would: changes the medium of drive A:
// (a box index, or -1 to leave it) and presses Enter. Keeps the prompt seen.
class DiskSwapper : public machine::Presenter {
 public:
  explicit DiskSwapper(machine::Machine& m) : machine_(m) {}
  void WaitForKey() override;
  void Finish(int) override {}

  std::deque<int> swaps;
  std::vector<std::string> prompts;

 private:
  machine::Machine& machine_;
};

// A machine for the copy engine: C: is the destination (C:\TARN3 made), D:
// holds the source files, and drive A: gets whatever floppies a test adds.
class CopyRig {
 public:
  explicit CopyRig(size_t memory = 512 * 1024, size_t heap = 48 * 1024);

  // A source file on D: with kSourceStamp as its time.
  void Source(const std::string& name, const std::string& bytes) const;
  // A directory medium for drive A:'s box.
  void Floppy(const testing_support::TempDir& dir, const char* format, const char* label);
  // Builds the machine and sets the installation globals for a hard-disk
  // destination; Start also obtains the copy buffer.
  void Build();
  void Start();
  // Puts a DiskSwapper in place of the key list.
  DiskSwapper& Swapper();

  testing_support::TestMachine& tm() { return *tm_; }
  std::string Screen() const;
  // The text at row 7 from column 7, where the copy engine's status line is.
  std::string StatusLine(size_t width = 25) const;

  testing_support::TempDir src, dest;
  machine::MachineConfig config;

 private:
  std::unique_ptr<testing_support::TestMachine> tm_;
};

// Gives a host file kSourceStamp as its modification time.
void StampHostFile(const std::filesystem::path& path);
// The date and time DOS reports for a file, or {0, 0} when it cannot be opened.
DosStamp StampOf(const char* dosPath);
using testing_support::Pattern;

}  // namespace copy_test
