#pragma once

#include <gtest/gtest.h>

#include <string>

#include "machine/config.h"
#include "support/test_machine.h"

namespace testing_support {

// A test machine whose screen is set up as the installer's start-up leaves it:
// the video layer started, the screen window current, every attribute passed
// through the monochrome mapping (unless colour is asked for).
class ScreenMachine : public TestMachine {
 public:
  explicit ScreenMachine(const machine::MachineConfig& config = {}, bool colour = false);

  // The screen as a screen file has it, optionally with attributes.
  std::string Screen(bool attrs = false);
  // A row as text with trailing blanks removed.
  std::string Trimmed(int row) const;
};

// Compares the screen with the golden file tests/<name> (a screen file). With
// TARN_UPDATE_GOLDEN=1 in the environment the file is written instead.
::testing::AssertionResult MatchesGolden(const std::string& screen, const std::string& name);

}  // namespace testing_support
