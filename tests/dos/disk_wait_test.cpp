/*
 * Checks that announcing a wanted disk reaches the machine and shows up in its status line.
 * AnnounceDisk turns the installer's wait kind, text and disk name into the machine's wantedDisk,
 * from which WantedDiskText makes the line. The box for drive A: holds two labelled disks, and the
 * machine may change them by itself.
 */
#include "dos/disk_wait.h"

#include <gtest/gtest.h>

#include "machine/frontend/status_line.h"
#include "machine/machine.h"
#include "support/test_machine.h"

namespace {

using machine::DiskWant;
using testing_support::TempDir;
using testing_support::TestMachine;

class DiskWait : public testing::Test {
 protected:
  DiskWait() {
    dir.Write("program/README", "news");
    machine::MediumArg program, printer;
    program.path = dir.str() + "/program";
    program.label = "PROGRAM";
    printer.path = dir.Sub("printer");
    printer.label = "PRINTER";
    config.boxA = {program, printer};
    // Lets the machine put in the announced disk itself; the label test relies on it, as it never
    // inserts one.
    config.autoDisks = true;
  }
  TempDir dir;
  machine::MachineConfig config;
};

TEST_F(DiskWait, EachKindReachesTheMachine) {
  struct Case {
    const char* name;
    int kind;
    const char* text;
    DiskWant want;
    const char* status;
  };
  const Case cases[] = {
      {"a label", kWaitLabel, "PRINTER    ", DiskWant::kLabel, "Printer Disk in B:"},
      {"a new disk", kWaitNewDisk, nullptr, DiskWant::kNewDisk, "Printer Disk in B:"},
      {"the copy disk", kWaitCopyDisk, "PROGRAM    ", DiskWant::kCopyDisk, "Printer Disk in B:"},
      {"a file", kWaitFile, "B:\\README", DiskWant::kFile, "Printer Disk in B:"},
      {"none", kWaitNone, nullptr, DiskWant::kNone, ""},
      {"a kind unknown is none", 9, "PRINTER", DiskWant::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each case, so that no want is left over from the case before.
    TestMachine t(config);
    AnnounceDisk('b', c.kind, c.text, "Printer Disk");
    EXPECT_EQ(t.m().wantedDisk.kind, c.want);
    EXPECT_EQ(WantedDiskText(t.m().wantedDisk), c.status);
  }
}

TEST_F(DiskWait, ALabelFieldNeedsNoTerminator) {
  TestMachine t(config);
  // The installer's 11-byte label fields, as FCBs hold them.
  const char label[11] = {'P', 'R', 'I', 'N', 'T', 'E', 'R', ' ', ' ', ' ', ' '};
  AnnounceDisk('A', kWaitLabel, label, nullptr);
  // Index 1 is the printer disk, second in boxA, so the label was matched and the disk changed.
  EXPECT_EQ(t.m().drives.Floppy('A')->inDrive, 1);
  EXPECT_EQ(t.m().wantedDisk.label, "PRINTER    ");
  // With a null name the line falls back on the label, without its padding blanks.
  EXPECT_EQ(WantedDiskText(t.m().wantedDisk), "PRINTER in A:") << "the label stands in for a name";
}

}  // namespace
