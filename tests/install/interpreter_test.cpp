/*
 * Runs short scripts through LoadScript and RunScript on an emulated machine, then checks which
 * files landed, which screens were shown and what the script globals hold. Installation supplies
 * the disks as temporary directories. A test fills these with source files, passes the script text
 * to Start, queues disk changes and keys on steps, calls Run and reads the results back from the
 * directories. The order matters, because Start copies destinations, moreA and memory into the
 * machine's configuration, and steps is null until Start has built that machine. The interpreter's
 * results are globals such as destClass and sourceVolume, so they are read after Run.
 */
#include "install/interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "install/script.h"
#include "install/state.h"
#include "machine/media/dir_file.h"
#include "support/disk_presenter.h"
#include "support/test_data.h"
#include "support/test_machine.h"
#include "tui/keys.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DiskPresenter;
using testing_support::ScreenBytes;
using testing_support::TempDir;
using testing_support::TestMachine;

// A null label leaves the medium's label at its default, which is how the tests make a new disk
// that carries no volume name yet.
machine::MediumArg Disk(const TempDir& dir, const char* label, const char* format = "1.44M") {
  machine::MediumArg mediumArg;
  mediumArg.path = dir.str();
  mediumArg.format = format;
  if (label) mediumArg.label = label;
  return mediumArg;
}

using testing_support::Has;

// Rows count from 0. The loop steps past one line feed per row, and on a last row without a line
// feed the length from npos simply takes the rest. The screen needs at least row + 1 lines, as
// npos + 1 would wrap to 0 and start again at the top.
std::string Row(const std::string& screen, int row) {
  size_t at = 0;
  for (int i = 0; i < row; ++i) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

// The source disks in drive A:'s box, in this order, and a hard disk C: holding C:\TARN3.
struct Installation {
  // Declared ahead of tm, so that on destruction the machine goes first and the directories behind
  // its disks go after it.
  TempDir hd, program, printer, utility, sample, extra;
  std::vector<machine::MediumArg> destinations;  // drive B:'s box, when given
  std::vector<machine::MediumArg> moreA;         // after the source disks in A:'s box
  // Read by Start, so a smaller size has to be set before it. The large-file test lowers it to
  // force a copy in pieces.
  size_t memory = 512 * 1024;
  std::unique_ptr<TestMachine> tm;
  // Null until Start sets it, and not owned here.
  DiskPresenter* steps = nullptr;

  // Indexes into drive A:'s box, so the order has to match the list that Start builds. Insert('A',
  // kUtility) puts in disk 2, and the first disk of moreA follows kExtra as number 5.
  enum Medium { kProgram, kPrinter, kUtility, kSample, kExtra };

  // Builds the machine with TAGFILE on the Program Disk, which is first in the box and so starts
  // in the drive. The destination is C:\TARN3 until a test changes it.
  void Start(const std::string& tagfile) {
    program.Write("TAGFILE", tagfile);
    hd.Sub("TARN3");
    machine::MachineConfig config;
    config.boxA = {Disk(program, "PROGRAM"), Disk(printer, "PRINTER"), Disk(utility, "UTILITY"),
                   Disk(sample, "SAMPLE"), Disk(extra, "EXTRA")};
    // Appended after the source disks, which keeps the Medium values valid as indexes.
    config.boxA.insert(config.boxA.end(), moreA.begin(), moreA.end());
    config.boxB = destinations;
    // Drive B: exists only when a test gives it disks. Without them the machine has the one floppy
    // drive.
    config.floppies = destinations.empty() ? 1 : 2;
    config.fixed.push_back({'C', hd.str()});
    config.memory = memory;
    tm = std::make_unique<TestMachine>(config);
    steps = testing_support::UseDiskSteps(*tm);
    // A failed ASSERT returns from Start only, not from the test that called it, and leaves the
    // screen and the destination unset.
    ASSERT_TRUE(tm->StartIn("A:\\"));
    tm->StartScreen();
    tm->Destination("C:\\TARN3");
  }

  // Has to follow Start, which creates tm and sets the hard disk destination that this replaces.
  void FloppyDestination() { tm->Destination("B:\\"); }

  // Loads the script from the Program Disk and runs it: -1 when it returns, else the exit status.
  // Runs the script; the host then has every file, as once the program waits for a key.
  int Run() {
    // Both calls run inside Catch, so an exit from either the reader or the interpreter comes back
    // as a status. scriptCommands is read after LoadScript has filled it.
    int status = tm->Catch([] {
      LoadScript();
      RunScript(scriptCommands);
    });
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(machine::Current().media().pending.Settle().ok());
    return status;
  }
};

using testing_support::Pattern;

// Levels and @Removable or @Fixed decide nothing about a file line here: @VeryHigh, @High, @Low
// and @Fixed files all arrive. @Subdir with a name sends the files after it into that directory,
// and \NONE\*.*, which matches nothing, does not stop the script.
TEST(Interpreter, HardDiskCopiesEveryFileLineWhateverItsLevel) {
  Installation in;
  // Two pieces of 64 KB would hold 131,072 bytes, less than the 150,000 of BIG.LIB, so at least
  // three are needed.
  in.memory = 64 * 1024;  // the large file goes in three pieces
  const std::string big = Pattern(150000, 'b');
  in.program.Write("A.EXE", "program");
  in.program.Write("SUB/B.DAT", "bee");
  in.program.Write("SUB/C.DAT", "sea");
  in.program.Write("SUB/D.TXT", "dee");
  in.program.Write("HI.DAT", "high");
  in.program.Write("BIG.LIB", big);
  in.Start(
      "@NewDisk @Removable\n"
      "\\A.EXE @Fixed\n"
      "\\SUB\\*.DAT @VeryHigh\n"
      "@High \\HI.DAT\n"
      "\\BIG.LIB\n"
      "@NewDisk @VeryHigh\n"
      "@Subdir EXTRA\n"
      "\\SUB\\*.TXT @Low\n"
      "@Fixed @Subdir FIXED\n"
      "\\A.EXE\n"
      "@Subdir\n"
      "\\NONE\\*.*\n"
      "@Low\n");
  ASSERT_EQ(in.Run(), -1);

  fs::path dest = in.hd.path() / "TARN3";
  EXPECT_EQ(in.hd.Read("TARN3/A.EXE"), "program");
  EXPECT_EQ(in.hd.Read("TARN3/B.DAT"), "bee");
  EXPECT_EQ(in.hd.Read("TARN3/C.DAT"), "sea");
  EXPECT_EQ(in.hd.Read("TARN3/HI.DAT"), "high");
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 150,000 bytes.
  EXPECT_TRUE(in.hd.Read("TARN3/BIG.LIB") == big) << "the pieces of a large file in order";
  EXPECT_EQ(in.hd.Read("TARN3/EXTRA/D.TXT"), "dee");
  EXPECT_EQ(in.hd.Read("TARN3/FIXED/A.EXE"), "program");
  EXPECT_FALSE(fs::exists(dest / "D.TXT"));
  EXPECT_FALSE(fs::exists(dest / "SUB")) << "source directories are not reproduced";
  EXPECT_EQ(newDiskPending, 0) << "no new disk is asked for on a hard disk";
  EXPECT_TRUE(in.steps->screens.empty()) << "no key wait";
}

// Both destination disks are 360K, so the class becomes 1 at the first write and only levels up to
// 1 pass from then on. The first @NewDisk that takes effect finds blank1 already in the drive, and
// the second one has to ask for blank2.
TEST(Interpreter, FloppyDestinationFollowsItsClass) {
  Installation in;
  TempDir blank1, blank2;
  in.destinations = {Disk(blank1, nullptr, "360K"), Disk(blank2, nullptr, "360K")};
  for (const char* name : {"A.DAT", "HI.DAT", "LOW.DAT", "FIX.DAT", "VH.DAT", "SUB/S.DAT"})
    in.program.Write(name, name);
  in.Start(
      "@NewDisk @Low\n"        // class not known yet: no effect
      "@Low @Subdir EARLY\n"   // an undetermined class counts as 0: skipped
      "@NewDisk @Removable\n"  // the first fresh disk
      "\\A.DAT\n"
      "\\HI.DAT @High\n"  // staged, class unknown; dropped when written to 360K
      "@Subdir\n"         // writes: TARN1 in, class 1 known
      "@NewDisk @High\n"  // not the class: no effect
      "\\LOW.DAT @Low\n"
      "@Fixed \\FIX.DAT\n"
      "\\VH.DAT @VeryHigh\n"     // above the known class: skipped
      "@Fixed @Subdir FIXDIR\n"  // skipped on a floppy
      "@NewDisk @Low\n"          // takes effect
      "@Low @Subdir LOWDIR\n"
      "@Fixed @Next \"Printer Disk\" PRINTER\n"  // not asked for on a floppy
      "\\SUB\\*.DAT\n");
  in.FloppyDestination();
  // Index 1 in drive B:'s box is blank2. It goes in before Enter answers the request, so the
  // request is met at once.
  in.steps->Insert('B', 1);
  in.steps->Key(kKeyEnter);
  ASSERT_EQ(in.Run(), -1);

  ASSERT_EQ(in.steps->screens.size(), 1u) << "only the second new disk is asked for";
  EXPECT_TRUE(Has(in.steps->screens[0], "Put a new, formatted disk in drive B:"));
  EXPECT_EQ(blank1.Read("A.DAT"), "A.DAT");
  EXPECT_EQ(blank1.Read("LOW.DAT"), "LOW.DAT");
  // S.DAT is in this list because it belongs in LOWDIR on the second disk, not in the root of
  // either one.
  for (const char* absent : {"HI.DAT", "FIX.DAT", "VH.DAT", "EARLY", "FIXDIR", "S.DAT"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(fs::exists(blank1.path() / absent));
    EXPECT_FALSE(fs::exists(blank2.path() / absent));
  }
  EXPECT_EQ(blank2.Read("LOWDIR/S.DAT"), "SUB/S.DAT");
  EXPECT_FALSE(fs::exists(blank2.path() / "LOW.DAT"));
  EXPECT_EQ(destClass, 1);
  // The number follows the new disks used: TARN1 for blank1, then TARN2 for blank2.
  EXPECT_STREQ(copyDiskLabel, "TARN2");
  // The @Next line is @Fixed and so is skipped on a floppy, which leaves the Program Disk as the
  // source. The label is PROGRAM and four blanks, 11 characters in all.
  EXPECT_STREQ(sourceVolume, "PROGRAM    ");
}

// With no new disk asked for, the disk already in the destination drive gives
// the class at the first write: each file lands as its level allows.
TEST(Interpreter, FloppyClassComesFromTheDiskInTheDrive) {
  // A file is written when its level is no higher than the class. @Low is 1, @High 2 and @VeryHigh
  // 3, so a 720K disk of class 2 takes HI.DAT but not VH.DAT.
  struct Case {
    const char* format;
    int16_t cls;
    bool high, veryHigh;  // HI.DAT @High and VH.DAT @VeryHigh written
  } const cases[] = {
      {.format = "360K", .cls = 1, .high = false, .veryHigh = false},
      {.format = "720K", .cls = 2, .high = true, .veryHigh = false},
      {.format = "1.44M", .cls = 3, .high = true, .veryHigh = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Installation in;
    TempDir disk;
    in.destinations = {Disk(disk, nullptr, c.format)};
    for (const char* name : {"A.DAT", "LOW.DAT", "HI.DAT", "VH.DAT"}) in.program.Write(name, name);
    // A.DAT has no level and lands on each of the formats. It comes last, after files that were
    // met before the class was known.
    in.Start("\\LOW.DAT @Low\n\\HI.DAT @High\n\\VH.DAT @VeryHigh\n\\A.DAT\n");
    in.FloppyDestination();
    ASSERT_EQ(in.Run(), -1);
    EXPECT_EQ(disk.Read("LOW.DAT"), "LOW.DAT");
    EXPECT_EQ(disk.Read("A.DAT"), "A.DAT");
    EXPECT_EQ(fs::exists(disk.path() / "HI.DAT"), c.high);
    EXPECT_EQ(fs::exists(disk.path() / "VH.DAT"), c.veryHigh);
    EXPECT_EQ(destClassKnown, 1);
    EXPECT_EQ(destClass, c.cls);
    EXPECT_EQ(GetVolumeLabel('B'), nullptr) << "no new disk: the disk is not labelled";
  }
}

TEST(Interpreter, OneDriveBringsTheSourceDiskBackBeforeASearch) {
  Installation in;
  TempDir blank;
  in.moreA = {Disk(blank, nullptr, "720K")};
  // The five source disks are 0 to 4, so the blank from moreA is 5.
  const int kBlank = Installation::kExtra + 1;
  in.program.Write("A.DAT", "a");
  in.program.Write("B.DAT", "b");
  in.Start("@NewDisk @Removable\n\\A.DAT\n@Subdir\n\\B.DAT\n");
  // Replaces the hard disk destination that Start set, so source and copies now share the only
  // floppy drive.
  in.tm->Destination("A:\\");
  sameDrive = 1;
  // Each Insert and Enter pair answers one request: the blank for writing A.DAT, the Program Disk
  // for finding B.DAT, then the blank again for writing B.DAT.
  in.steps->Insert('A', kBlank);
  in.steps->Key(kKeyEnter);
  in.steps->Insert('A', Installation::kProgram);
  in.steps->Key(kKeyEnter);
  in.steps->Insert('A', kBlank);
  in.steps->Key(kKeyEnter);
  ASSERT_EQ(in.Run(), -1);

  ASSERT_EQ(in.steps->screens.size(), 3u);
  EXPECT_TRUE(Has(in.steps->screens[0], "Put a new, formatted disk in drive A:"));
  EXPECT_TRUE(Has(in.steps->screens[1], "Place the Program Disk in drive A:"))
      << "asked for before B.DAT is searched for, with the copy disk in the drive";
  EXPECT_TRUE(Has(in.steps->screens[2], "Put the previous copy disk in drive A:"));
  EXPECT_EQ(blank.Read("A.DAT"), "a");
  EXPECT_EQ(blank.Read("B.DAT"), "b");
}

struct NextCase {
  // Also the expected content of P.DAT, which shows which disk the file was read from. The
  // lower-case "extra" has to match a disk labelled EXTRA.
  const char* label;
  const char* prompt;
  int medium;
  const char* notice;  // the screen above the request, or null
};

TEST(Interpreter, NextDiskAsksUntilItsLabelIsInTheDrive) {
  const NextCase cases[] = {
      {"PRINTER", "Printer Disk", Installation::kPrinter,
       "Tarnwell supports many popular printers with special"},
      {"UTILITY", "Utilities Disk", Installation::kUtility,
       "Tarnwell 3 has special utilities that allow you to import"},
      {"extra", "Extra Disk", Installation::kExtra, nullptr},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.label);
    Installation in;
    in.printer.Write("P.DAT", "PRINTER");
    in.utility.Write("P.DAT", "UTILITY");
    in.extra.Write("P.DAT", "extra");
    in.Start(std::string("@Next \"") + c.prompt + "\" " + c.label + "\n\\P.DAT\n");
    // This Enter fails the label check and brings up the message box. The right disk goes in
    // before the second Enter, so two screens are the whole exchange.
    in.steps->Key(kKeyEnter);  // the Program Disk is still in the drive
    in.steps->Insert('A', c.medium);
    in.steps->Key(kKeyEnter);  // the message box, the right disk now in
    ASSERT_EQ(in.Run(), -1);

    ASSERT_EQ(in.steps->screens.size(), 2u);
    const std::string& request = in.steps->screens[0];
    const std::string place = std::string("Place ") + c.prompt + " in drive A: and press  Enter :";
    EXPECT_EQ(Row(request, 5).substr(6, 11), " Next disk ");
    EXPECT_EQ(Row(request, 17).substr(10, place.size()), place);
    // The product name appears only in the notices, so the Extra Disk's request must not contain
    // it.
    EXPECT_EQ(Has(request, "Tarnwell"), c.notice != nullptr);
    if (c.notice) {
      EXPECT_EQ(Row(request, 7).substr(7, std::strlen(c.notice)), c.notice);
    }
    EXPECT_TRUE(Has(in.steps->screens[1], "Incorrect disk!  Place the correct disk in the drive."));

    // Eleven characters and the terminator. SameLabel is used and not a plain string comparison,
    // since script and disk can differ in case.
    char label[12] = {};
    PadLabel(label, c.label);
    EXPECT_TRUE(SameLabel(sourceVolume, label)) << sourceVolume;
    EXPECT_STREQ(sourcePrompt, c.prompt);
    EXPECT_EQ(in.hd.Read("TARN3/P.DAT"), c.label) << "the file comes from the new disk";
  }
}

// The request line ends inside the work area whatever the disk's name: the
// name is cut there, and the frame beside it stays.
TEST(Interpreter, LongDiskNameKeepsTheRequestInTheWorkArea) {
  // The fixed words take 6 + 31 characters, so 28 of the name make 65. Starting at column 10, the
  // line ends at column 74, just short of the frame at column 75.
  struct Case {
    size_t length;
    size_t shown;
  } const cases[] = {{.length = 28, .shown = 28}, {.length = 59, .shown = 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Installation in;
    const std::string name(c.length, 'n');
    in.extra.Write("P.DAT", "extra");
    in.Start("@Next \"" + name + "\" EXTRA\n\\P.DAT\n");
    // Drawn before the run, so that there is a frame beside the request line for an overlong name
    // to damage.
    ScrPrintf("%ws%ws", 0, 1, 80, 24, 3, 5, 74, 19);
    in.steps->Insert('A', Installation::kExtra);
    in.steps->Key(kKeyEnter);
    ASSERT_EQ(in.Run(), -1);

    ASSERT_EQ(in.steps->screens.size(), 1u);
    const std::string row = Row(in.steps->screens[0], 17);
    const std::string place =
        "Place " + name.substr(0, c.shown) + " in drive A: and press  Enter :";
    EXPECT_EQ(row.substr(10, place.size()), place);
    // With 28 characters shown the padding is 75 - 10 - 65 = 0 blanks, and the rest of the row is
    // the five columns from 75 to 79.
    EXPECT_EQ(row.substr(10 + place.size()),
              std::string(75 - 10 - place.size(), ' ') + "\xB3  \xB3 ");
    // Only the displayed name is cut; the stored prompt keeps all 59 characters.
    EXPECT_EQ(std::string(sourcePrompt), name);
    EXPECT_EQ(in.hd.Read("TARN3/P.DAT"), "extra");
  }
}

// After 'n' the rest of the script is dropped, including the @Next for the Extra Disk, so the
// question is the only screen. After 'Y' the requests for the Sample and Extra Disks follow, which
// makes three.
TEST(Interpreter, SampleDiskDeclinedEndsTheScript) {
  struct Case {
    char answer;
    bool copied;
  };
  for (const Case c : {Case{'n', false}, Case{'Y', true}}) {
    SCOPED_TRACE(c.answer);
    Installation in;
    in.sample.Write("TOUR.TCH", "chart");
    in.Start(
        "@Next \"Sample Disk\" SAMPLE\n"
        "@Subdir SAMPLES\n"
        "\\*.TCH\n"
        "@Next \"Extra Disk\" EXTRA\n");
    // The answer takes effect without Enter.
    in.steps->Type(std::string(1, c.answer));
    if (c.copied) {
      in.steps->Insert('A', Installation::kSample);
      in.steps->Key(kKeyEnter);
      in.steps->Insert('A', Installation::kExtra);
      in.steps->Key(kKeyEnter);
    }
    ASSERT_EQ(in.Run(), -1);

    const std::string& question = in.steps->screens[0];
    const std::string charts = "charts copied to your hard disk.";
    const std::string ask = "Would you like these sample files copied? (Y/N):";
    EXPECT_EQ(Row(question, 9).substr(7, charts.size()), charts);
    EXPECT_EQ(Row(question, 11).substr(7, ask.size()), ask);
    EXPECT_EQ(in.steps->screens.size(), c.copied ? 3u : 1u);
    EXPECT_EQ(fs::exists(in.hd.path() / "TARN3/SAMPLES/TOUR.TCH"), c.copied);
    if (!c.copied) {
      EXPECT_STREQ(sourceVolume, "PROGRAM    ");
    }
  }
}

// The directory part is everything before the last backslash. For \*.* that part is empty and the
// root becomes current.
TEST(Interpreter, EnterSpecDirMakesTheDirectoryPartCurrent) {
  struct Case {
    const char* fileSpec;
    const char* dirPart;
    const char* current;  // the current directory of A: afterwards
  };
  const Case cases[] = {
      {"\\UTIL\\*.EXE", "\\UTIL", "UTIL"},
      {"\\UTIL\\DEEP\\A.B", "\\UTIL\\DEEP", "UTIL\\DEEP"},
      {"\\*.*", "", ""},
      {"NAME.EXE", "NAME.EXE", "UTIL"},  // no backslash: used whole, the directory kept
  };
  Installation in;
  in.program.Sub("UTIL/DEEP");
  // The empty script is never loaded; Start is called only for its machine and disks.
  in.Start("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileSpec);
    // The case before leaves the root current, so \UTIL is entered first to show that a name
    // without a backslash does not change it.
    if (c.fileSpec[0] != '\\') DosChangeDir("\\UTIL");
    EXPECT_STREQ(EnterSpecDir(c.fileSpec), c.dirPart);
    char current[64] = {};
    // Drive 1 is A:, and the path comes back without its leading backslash.
    ASSERT_TRUE(DosGetCurrentDir(1, current));
    EXPECT_STREQ(current, c.current);
  }
  const std::string tooLong(200, 'X');
  // The 200 characters are cut to leave room for the terminator within kPathSize.
  EXPECT_EQ(std::strlen(EnterSpecDir(tooLong.c_str())), size_t(kPathSize - 1));
}

}  // namespace
