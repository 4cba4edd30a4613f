#include "machine/frontend/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TempDir;
using testing_support::TestMachine;

size_t Columns(const std::string& utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

const std::string kLongKeys = "F12/Ctrl-]: disks  Ctrl-F4/Ctrl-\\: next disks";
const std::string kMiddleKeys = "F12/Ctrl-]: disks";

std::string Padded(const std::string& left, const std::string& keys = "F12: disks",
                   size_t width = 80) {
  size_t room = width - Columns(keys);
  EXPECT_LE(Columns(left), room);
  if (Columns(left) > room) return left;
  return left + std::string(room - Columns(left), ' ') + keys;
}

TEST(StatusLine, NamesDrivesTheWantedDiskAndTheBytesCopied) {
  struct Case {
    const char* name;
    MachineStatus status;
    std::string line;
    int width = 80;
  };
  const DriveStatus program{'A', false, false, "PROGRAM", 1, 4};
  const DriveStatus emptyB{'B', false, true, "", 0, 2};
  const DriveStatus fixedC{'C', true, false, "/srv/pc/c", 0, 0};
  const std::string longDir = "/home/someone/a/rather/long/path/to/the/emulated/hard/disk/drive-c";
  const Case cases[] = {
      {"drives only",
       {{program, emptyB, fixedC}, "", 0},
       Padded("A: PROGRAM 1/4  B: (empty)  C: /srv/pc/c", kMiddleKeys)},
      {"a wide terminal names every key",
       {{program, emptyB}, "Printer Disk", 1234567},
       Padded("A: PROGRAM 1/4  B: (empty)  wants: Printer Disk  copied 1,234,567", kLongKeys, 132),
       132},
      {"one drive leaves room for every key",
       {{program}, "", 0},
       Padded("A: PROGRAM 1/4", kLongKeys)},
      {"wanted disk and bytes",
       {{program, emptyB}, "Printer Disk", 1234567},
       Padded("A: PROGRAM 1/4  B: (empty)  wants: Printer Disk  copied 1,234,567")},
      {"a long host directory keeps its last part",
       {{program, {'C', true, false, longDir, 0, 0}}, "", 999},
       Padded("A: PROGRAM 1/4  C: \u2026/drive-c  copied 999")},
      {"still too long: cut with an ellipsis",
       {{program, emptyB, fixedC}, std::string(60, 'x'), 0},
       Padded("A: PROGRAM 1/4  B: (empty)  C: \u2026/c  wants: " + std::string(24, 'x') +
              "\u2026")},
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
  EXPECT_EQ(DriveStatusText(s.drives[0]), "A: PROGRAM 1/2");
  EXPECT_EQ(DriveStatusText(s.drives[1]), "B: (empty)");
  EXPECT_EQ(DriveStatusText(s.drives[2]), "C: " + dir.str() + "/c");
  // Without a label the medium goes by its file name.
  t.m().drives.Insert('A', 1);
  EXPECT_EQ(DriveStatusText(GatherStatus(t.m()).drives[0]), "A: spare 2/2");
}

}  // namespace
}  // namespace machine
