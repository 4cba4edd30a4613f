#pragma once

#include <string>

#include "dos/disk_id.h"
#include "install/state.h"
#include "machine/config.h"
#include "printers/selection.h"
#include "support/screen_machine.h"
#include "support/step_presenter.h"

namespace printers_test {

// A machine with the Printer Disk (label PRINTER) in drive A:, a hard disk C:
// with C:\TARN3 current, a colour screen and keys from steps.
struct PrinterMachine {
  explicit PrinterMachine(const testing_support::TempDir& printerDisk,
                          const char* label = "PRINTER", size_t memory = 512 * 1024)
      : sm(Config(printerDisk, label, memory), true), steps(testing_support::UseSteps(sm)) {
    dosMajorVersion = 3;
    sm.m().dos.SetStartDirectory("C:\\TARN3");
  }

  machine::MachineConfig Config(const testing_support::TempDir& printerDisk, const char* label,
                                size_t memory) {
    hardDisk.Sub("TARN3");
    machine::MachineConfig c;
    machine::MediumArg floppy;
    floppy.path = printerDisk.str();
    if (label) floppy.label = label;
    c.boxA.push_back(floppy);
    c.fixed.push_back({'C', hardDisk.str()});
    c.memory = memory;
    return c;
  }

  // The screen row of the last wait, trailing blanks removed.
  std::string Row(size_t wait, int row) const {
    const std::string& s = steps.screens.at(wait);
    size_t at = 0;
    for (int i = 0; i < row && at != std::string::npos; ++i) at = s.find('\n', at) + 1;
    return s.substr(at, s.find('\n', at) - at);
  }

  testing_support::TempDir hardDisk;
  testing_support::ScreenMachine sm;
  testing_support::StepPresenter& steps;
};

}  // namespace printers_test
