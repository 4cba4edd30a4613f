/*
 * Checks the status line of the terminal front end. Hand-made statuses go through StatusLineText
 * and are compared with whole expected lines, which pins the wording, the padding and the order in
 * which parts give way. Other tests configure a TestMachine, change its drives and its disk
 * request, and read the outcome through GatherStatus. One more covers turning disk and host bytes
 * into displayable text.
 */
#include "machine/frontend/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

// Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
// so the three bytes of an ellipsis count as one column.
size_t Columns(const std::string& utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

const std::string kLongKeys = "F12/Ctrl-]: disks  Ctrl-F4/Ctrl-\\: next disks";
const std::string kMiddleKeys = "F12/Ctrl-]: disks";
const std::string kWantedKeys = "F12: disks  Ctrl-F4/Ctrl-\\: next";

// Builds an expected line with left at the start, keys at the end and blanks between. With
// kMiddleKeys (17 columns) at width 80 the room is 63, so "A: PROGRAM 1/4" (14 columns) is
// followed by 49 blanks.
std::string Padded(const std::string& left, const std::string& keys = "F12: disks",
                   size_t width = 80) {
  size_t room = width - Columns(keys);
  EXPECT_LE(Columns(left), room);
  // The sizes are unsigned, so with a longer left the subtraction below would wrap to a huge count
  // of blanks; the check above has already failed the test by then.
  if (Columns(left) > room) return left;
  return left + std::string(room - Columns(left), ' ') + keys;
}

MachineStatus Status(std::vector<DriveStatus> drives, std::string wanted = "", uint64_t bytes = 0,
                     MissingLabel missing = {}) {
  MachineStatus s;
  s.drives = std::move(drives);
  s.wantedDisk = std::move(wanted);
  s.bytesCopied = bytes;
  s.missingLabel = std::move(missing);
  return s;
}

TEST(StatusLine, NamesDrivesTheWantedDiskAndTheBytesCopied) {
  struct Case {
    const char* name;
    MachineStatus status;
    std::string line;
    int width = 80;
  };
  // The first flag marks a hard disk, shown by its directory without a medium count; the second
  // makes the drive show as (empty).
  const DriveStatus program{'A', false, false, "PROGRAM", 1, 4};
  const DriveStatus emptyB{'B', false, true, "", 0, 2};
  const DriveStatus fixedC{'C', true, false, "/srv/pc/c", 0, 0};
  const std::string longDir = "/home/someone/a/rather/long/path/to/the/emulated/hard/disk/drive-c";
  const MissingLabel missing{'A', 'A', "build/demo/printer", "PRINTER"};
  // The widths decide the form. "A: PROGRAM 1/4  wants: Printer Disk" takes 35 columns, and the 45
  // of kLongKeys would leave no blank in 80, so a hint of 38 is expected. The setting with its
  // path takes 55 columns, too many beside the 32 of kWantedKeys; with the file name it takes 44,
  // which fits in 80 but would touch the keys in 76, so there DIR replaces the name.
  const Case cases[] = {
      {"drives only", Status({program, emptyB, fixedC}),
       Padded("A: PROGRAM 1/4  B: (empty)  C: /srv/pc/c", kMiddleKeys)},
      {"a wide terminal names every key", Status({program, emptyB}, "Printer Disk", 1234567),
       Padded("A: PROGRAM 1/4  B: (empty)  wants: Printer Disk  copied 1,234,567", kLongKeys, 132),
       132},
      {"one drive leaves room for every key", Status({program}),
       Padded("A: PROGRAM 1/4", kLongKeys)},
      {"bytes copied give way to the key of the next disks while a disk is asked for",
       Status({program}, "Printer Disk", 1234567),
       Padded("A: PROGRAM 1/4  wants: Printer Disk", "F12: disks  Ctrl-F4/Ctrl-\\: next disks")},
      {"the key of the next disks stays when the line is cut",
       Status({program, emptyB}, "Printer Disk", 1234567),
       Padded("A: PROGRAM 1/4  B: (empty)  wants: Printer Di\u2026", kWantedKeys)},
      {"bytes copied without a disk asked for", Status({program, emptyB}, "", 1234567),
       Padded("A: PROGRAM 1/4  B: (empty)  copied 1,234,567", kMiddleKeys)},
      {"a long host directory keeps its last part",
       Status({program, {'C', true, false, longDir, 0, 0}}, "", 999),
       Padded("A: PROGRAM 1/4  C: \u2026/drive-c  copied 999", kMiddleKeys)},
      {"still too long: cut with an ellipsis",
       Status({program, emptyB, fixedC}, std::string(60, 'x')),
       Padded("A: PROGRAM 1/4  B: (empty)  C: \u2026/c  wants: " + std::string(2, 'x') + "\u2026",
              kWantedKeys)},
      {"a missing label names the setting that gives one, with the path when there is room",
       Status({program}, "Printer Disk in A:", 0, missing),
       Padded("A: no volume label: -A build/demo/printer,label=PRINTER", kLongKeys, 120), 120},
      {"a missing label with the medium's file name",
       Status({program}, "Printer Disk in A:", 0, missing),
       Padded("A: no volume label: -A printer,label=PRINTER", kWantedKeys)},
      {"a missing label in a narrow line", Status({program}, "Printer Disk in A:", 0, missing),
       Padded("A: no volume label: -A DIR,label=PRINTER", kWantedKeys, 76), 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = StatusLineText(c.status, c.width);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(Columns(line), size_t(c.width));
  }
}

TEST(StatusLine, DiskAndHostBytesNeverReachTheTerminalAsControls) {
  EXPECT_EQ(Cp437Text("A\x1B[2J\x07"), "A\u2190[2J\u2022");
  // ESC and BEL each become a question mark. The two bytes C3 A9 form one character and give one
  // mark, and the lone C3 at the end gives another.
  EXPECT_EQ(ShownHostName("/tmp/a\x1B]0;x\x07/\xC3\xA9t\xC3"), "/tmp/a?]0;x?/?t?");
}

TEST(StatusLine, GathersTheMachinesDrives) {
  TempDir dir;
  MachineConfig config;
  config.floppies = 2;
  MediumArg labelled;
  labelled.path = dir.Sub("prog");
  labelled.label = "PROGRAM";
  MediumArg plain;
  plain.path = dir.Sub("spare");
  config.boxA = {labelled, plain};
  config.boxB = {plain};
  config.fixed.push_back({'C', dir.Sub("c")});
  TestMachine t(config);
  t.m().drives.Eject('B');
  t.m().wantedDisk = MakeDiskRequest('A', DiskWant::kLabel, "PRINTER", "Printer \x84");
  MachineStatus s = GatherStatus(t.m());
  // Derived from the machine's request, through code page 437 once.
  EXPECT_EQ(s.wantedDisk, "Printer \u00E4 in A:");
  ASSERT_EQ(s.drives.size(), 3u);
  // The line counts media from 1 while Insert takes an index from 0, so Insert('A', 1) below shows
  // as 2/2.
  EXPECT_EQ(DriveStatusText(s.drives[0]), "A: PROGRAM 1/2");
  EXPECT_EQ(DriveStatusText(s.drives[1]), "B: (empty)");
  EXPECT_EQ(DriveStatusText(s.drives[2]), "C: " + dir.str() + "/c");
  // Without a label the medium goes by its file name.
  t.m().drives.Insert('A', 1);
  EXPECT_EQ(DriveStatusText(GatherStatus(t.m()).drives[0]), "A: spare 2/2");
}

// A directory asked for by a label it does not have: the line says which
// setting gives it one; any other medium or request says nothing of labels.
TEST(StatusLine, NamesTheLabelADirectoryAskedForLacks) {
  TempDir dir;
  MachineConfig config;
  MediumArg labelled, plain, image;
  labelled.path = dir.Sub("prog");
  labelled.label = "PROGRAM";
  plain.path = dir.Sub("a,b/printer");
  image.path = dir.str() + "/blank.img";
  image.create = true;
  config.boxA = {labelled, plain, image};
  TestMachine t(config);
  struct Case {
    const char* name;
    // Index into boxA: 0 is the labelled directory, 1 the plain one, 2 the image.
    int inDrive;
    DiskWant want;
    const char* label;
    bool missing;
  };
  const Case cases[] = {
      {"a directory without a label", 1, DiskWant::kLabel, "PRINTER", true},
      {"a directory with a label", 0, DiskWant::kLabel, "PRINTER", false},
      {"an image without a label", 2, DiskWant::kLabel, "PRINTER", false},
      {"a new disk asked for", 1, DiskWant::kNewDisk, "", false},
      {"a request without a label, which no setting meets", 1, DiskWant::kLabel, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.m().drives.Insert('A', c.inDrive);
    t.m().wantedDisk = MakeDiskRequest('B', c.want, c.label, "Printer Disk");
    MissingLabel m = GatherStatus(t.m()).missingLabel;
    // A drive of 0 means that no label is missing; the other fields are then left unchecked.
    EXPECT_EQ(m.drive, c.missing ? 'B' : 0);
    if (!c.missing) continue;
    // B: is A:'s phantom; the medium was given with -A, its comma doubled.
    EXPECT_EQ(m.boxOption, 'A');
    // In the option a comma separates the path from label=, so a comma inside the path has to be
    // doubled for the setting to be usable as shown.
    EXPECT_EQ(m.path, dir.str() + "/a,,b/printer");
    EXPECT_EQ(m.label, "PRINTER");
  }
}

}  // namespace
}  // namespace machine
