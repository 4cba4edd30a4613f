#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/bios.h"
#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/main_sequence.h"
#include "install/state.h"
#include "support/test_machine.h"

namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

struct StartCase {
  const char* name;
  int dos;
  int floppies;
  bool fixedDisk;
  const char* start;     // the program's path, as DOS hands it over
  const char* scriptAt;  // where "tagfile" lies on the floppy, or null
  bool startOnFixed;     // the program starts from C:\TARN3
  int fresh;
  const char* sourceDir;
  const char* destPath;
};

// Start-up decides the run mode and default destination from where the program lies.
TEST(Startup, RunModeAndDefaultDestination) {
  const StartCase cases[] = {
      {"floppy root, hard disk", 3, 1, true, "A:\\TARNINST.EXE", "tagfile", false, 1, "A:\\",
       "C:\\TARN3"},
      {"floppy root, no fixed disk", 3, 1, false, "A:\\TARNINST.EXE", "tagfile", false, 1, "A:\\",
       "A:\\"},
      {"floppy subdirectory", 3, 2, true, "B:\\INST\\TARNINST.EXE", "INST/tagfile", false, 1,
       "B:\\INST", "C:\\TARN3"},
      {"lower case path", 3, 1, true, "a:\\tarninst.exe", "tagfile", false, 1, "A:\\", "C:\\TARN3"},
      {"installed directory", 3, 1, true, "C:\\TARN3\\TARNINST.EXE", nullptr, true, 0, "?:\\",
       "C:\\TARN3"},
      {"floppy without script", 3, 1, true, "A:\\TARNINST.EXE", nullptr, false, 0, "?:\\", "A:\\"},
      {"B: on a one-floppy machine", 3, 1, true, "B:\\TARNINST.EXE", "tagfile", false, 1, "B:\\",
       "C:\\TARN3"},
      {"DOS 2 ignores the path", 2, 1, true, "", "tagfile", false, 1, "A:\\", "C:\\TARN3"},
      {"DOS 2 ignores a path naming another drive", 2, 2, true, "B:\\INST\\TARNINST.EXE", "tagfile",
       false, 1, "A:\\", "C:\\TARN3"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir floppy, fixed;
    fixed.Sub("TARN3");
    if (c.scriptAt) floppy.Write(c.scriptAt, "\\*.*\n");
    if (c.startOnFixed) fixed.Write("TARN3/tagfile", "\\*.*\n");  // ignored: not a floppy
    floppy.Sub("INST");
    machine::MachineConfig config;
    config.dosMajor = c.dos;
    config.floppies = c.floppies;
    machine::MediumArg medium;
    medium.path = floppy.str();
    config.boxA.push_back(medium);
    if (c.floppies == 2) config.boxB.push_back(medium);
    if (c.fixedDisk) config.fixed.push_back({'C', fixed.str()});
    TestMachine tm(config);
    // Under DOS 2 the drive and directory current at start are the source.
    ASSERT_TRUE(tm.m().dos.SetStartDirectory(c.startOnFixed ? "C:\\" : "A:\\"));
    dosMajorVersion = uint8_t(c.dos);
    equipment = uint16_t(('A' + c.floppies - 1) << 8);
    char path[kPathSize] = {};
    std::strncpy(path, c.start, sizeof path - 1);
    FindSource(path);
    EXPECT_EQ(freshInstall, c.fresh);
    EXPECT_STREQ(sourceDir, c.sourceDir);
    EXPECT_STREQ(destPath, c.destPath);
  }
}

// The high byte of equipment is the last floppy letter, from bits 6-7 of the
// BIOS word; its low byte is the word's own.
TEST(Startup, EquipmentNamesTheLastFloppy) {
  for (int floppies : {1, 2}) {
    SCOPED_TRACE(floppies);
    TempDir floppy;
    machine::MachineConfig config;
    config.floppies = floppies;
    machine::MediumArg medium;
    medium.path = floppy.str();
    config.boxA.push_back(medium);
    TestMachine tm(config);
    char program[] = "A:\\TARNINST.EXE";
    char* argv[] = {program, nullptr};
    // The title screen waits for a key, and the list has none.
    EXPECT_EQ(tm.Catch([&] { InstallerMain(1, argv); }), 75);
    EXPECT_EQ(equipment >> 8, 'A' + floppies - 1);
    EXPECT_EQ(equipment & 0xFF, BiosEquipment() & 0xFF);
  }
}

}  // namespace
