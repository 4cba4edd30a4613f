#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/config.h"
#include "machine/machine.h"
#include "support/program_rig.h"

namespace testing_support {

// A host directory for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Makes a subdirectory (and its parents) and returns its path.
  std::string Sub(const std::string& name) const;
  // Writes a file below the directory, making its parents.
  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes once the small files DOS closed are written.
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Feeds the keyboard from a list; when the list runs out the run ends with 75.
class ListPresenter : public machine::Presenter {
 public:
  explicit ListPresenter(machine::Machine& m) : machine_(m) {}
  void WaitForKey() override;
  void Beep() override { ++beeps; }
  void Finish(int) override {}

  std::deque<uint16_t> keys;
  int beeps = 0;
  int waits = 0;

 private:
  machine::Machine& machine_;
};

// The program's rig with keys from a list.
class TestMachine : public ProgramRig {
 public:
  explicit TestMachine(const machine::MachineConfig& config);

  ListPresenter& presenter() { return *presenter_; }
  void Keys(std::initializer_list<uint16_t> keys);
  void Type(const std::string& text);  // characters with their US scan codes

  // Screen contents of page 0: a row as text (code page 437 bytes, trailing
  // blanks kept), one cell's character and attribute.
  std::string Row(int row) const;
  uint8_t Char(int col, int row) const;
  uint8_t Attr(int col, int row) const;

  // Runs f; returns the exit status if it ends the program, or -1 if it returns.
  template <typename F>
  int Catch(F&& f) {
    try {
      f();
    } catch (const machine::ProgramExit& e) {
      return e.status;
    }
    return -1;
  }

 private:
  ListPresenter* presenter_;
};

// The US-layout key code of a printable character ('a' 1E61h, 'A' 1E41h).
uint16_t KeyFor(char c);

}  // namespace testing_support
