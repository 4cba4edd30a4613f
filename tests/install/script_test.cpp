#include "install/script.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/heap.h"
#include "install/state.h"
#include "support/disk_presenter.h"
#include "support/test_machine.h"
#include "tui/video.h"

namespace {

using testing_support::ScreenBytes;
using testing_support::TempDir;
using testing_support::TestMachine;

machine::MachineConfig FloppyWith(const TempDir& disk) {
  machine::MachineConfig config;
  machine::MediumArg a;
  a.path = disk.str();
  a.label = "PROGRAM";
  config.boxA.push_back(a);
  return config;
}

// The command list as text: "kind,media,level,name[,prompt]" per record, "|" between.
std::string Describe(const ScriptCommand* cmd) {
  std::string s;
  for (; cmd; cmd = cmd->next) {
    if (!s.empty()) s += "|";
    // Kind is 0 for a file line, 1 @NewDisk, 2 @Next, 3 @Subdir, 4 @Select and 5 @CopyKmxs. A null
    // name prints as "-", which keeps it apart from an empty one.
    s += std::to_string(cmd->kind) + "," + std::to_string(cmd->media) + "," +
         std::to_string(cmd->level) + "," + (cmd->name ? cmd->name : "-");
    // Tested for null and not for empty, so @Next alone, with its empty prompt, ends in a bare
    // comma.
    if (cmd->prompt) s += std::string(",") + cmd->prompt;
  }
  return s;
}

struct ParseCase {
  const char* name;
  std::string file;
  std::string commands;
};

// For example, "\TARN.EXE @Fixed" gives "0,2,0,\TARN.EXE": a file line, media 2, no level.
TEST(Script, ReadsEveryLineIntoItsRecord) {
  // 91 characters, over the 79 that a line keeps, so the @Fixed after it is lost as well.
  const std::string longSpec = "\\" + std::string(90, 'A');
  // Exactly 79 characters, the longest line that is kept whole.
  const std::string exact = "\\" + std::string(78, 'B');
  // A carriage return as the last byte of the reader's first 512 and its line feed after.
  const std::string straddle = "#" + std::string(510, 'x') + "\r\n\\A\r\n";
  // An empty first line ends the script, while later empty lines are skipped. With a blank before
  // the first line, its # is an ordinary word and the last word becomes the name, as with two file
  // specifications.
  const ParseCase cases[] = {
      {"keywords ignore case, a prefix is no keyword", "@newdisk\n@NEWDISK\n@NewDisk\n@New\n",
       "1,0,0,-|1,0,0,-|1,0,0,-|0,0,0,-"},
      {"condition after the file specification", "\\TARN.EXE @Fixed\n", "0,2,0,\\TARN.EXE"},
      {"condition before the file specification", "@Fixed \\TARN.EXE\n", "0,2,0,\\TARN.EXE"},
      {"two specifications keep the second", "\\A.EXE \\B.EXE\n", "0,0,0,\\B.EXE"},
      {"the later condition wins", "@Removable @Fixed \\A\n@VeryHigh @Low \\B\n",
       "0,2,0,\\A|0,0,1,\\B"},
      {"each level", "@Low \\A\n@High \\B\n@VeryHigh \\C\n", "0,0,1,\\A|0,0,2,\\B|0,0,3,\\C"},
      {"a kind after a file specification keeps its name", "\\A.EXE @NewDisk @Low\n",
       "1,0,1,\\A.EXE"},
      {"@Next label padded", "@Next \"Printer Disk\" PRINTER\n", "2,0,0,PRINTER    ,Printer Disk"},
      {"@Next label cut to 11", "@Next \"Big Disk\" ABCDEFGHIJKLMN\n",
       "2,0,0,ABCDEFGHIJK,Big Disk"},
      {"@Next between conditions", "@Fixed @next \"Sample Disk\" SAMPLE @High\n",
       "2,2,2,SAMPLE     ,Sample Disk"},
      {"@Subdir takes the next token", "@Subdir @Fixed\n", "3,0,0,@Fixed"},
      {"@Subdir without a name", "@High @Subdir\n", "3,0,2,-"},
      {"@Select and @CopyKmxs", "@select\n@COPYKMXS\n", "4,0,0,-|5,0,0,-"},
      {"unknown words are ignored", "@Foo \\A @Bar\n", "0,0,0,\\A"},
      {"a line of conditions only", "@Fixed @Low\n", "0,2,1,-"},
      {"a tab is part of a token", "\\A\t@Fixed\n", "0,0,0,\\A\t@Fixed"},
      {"indented and empty lines", "\\A\n\n   \t\\B\n\f\r\n  # comment\n\n\\C\n",
       "0,0,0,\\A|0,0,0,\\B|0,0,0,\\C"},
      {"comments make no record", "# one\n\\A\n#two\n\\B\n#", "0,0,0,\\A|0,0,0,\\B"},
      {"a blank before the first line keeps its #", " # not a comment\n", "0,0,0,comment"},
      {"empty first line", "\n\\A\n", ""},
      {"empty first line in CR LF", "\r\n\\A\r\n", ""},
      {"empty file", "", ""},
      {"CR LF line ends", "\\A\r\n\\B\r\n", "0,0,0,\\A|0,0,0,\\B"},
      {"a lone CR stays in the line", "\\A\rB\n", "0,0,0,\\A\rB"},
      {"last line without a line feed", "\\A\n\\B", "0,0,0,\\A|0,0,0,\\B"},
      {"Ctrl-Z ends the file", "\\A\n\\B\x1a\\C\n", "0,0,0,\\A|0,0,0,\\B"},
      {"Ctrl-Z after a line end", "\\A\r\n\x1a\\B\r\n", "0,0,0,\\A"},
      {"CR LF across the reader's buffer", straddle, "0,0,0,\\A"},
      {"79 characters are kept whole", exact + "\n@Fixed\n", "0,0,0," + exact + "|0,2,0,-"},
      {"a longer line keeps 79, the rest is dropped", longSpec + " @Fixed\n\\B\n",
       "0,0,0," + longSpec.substr(0, 79) + "|0,0,0,\\B"},
      {"@Next without an opening quote", "@Next Printer Disk\n", "2,0,0,           ,Printer Disk"},
      {"@Next without a closing quote", "@Next \"Printer Disk PRINTER\n",
       "2,0,0,           ,Printer Disk PRINTER"},
      {"@Next without a label", "@Next \"Printer Disk\"\n", "2,0,0,           ,Printer Disk"},
      {"@Next with more blanks", "@Next   \"Printer Disk\"   PRINTER  @Low\n",
       "2,0,1,PRINTER    ,Printer Disk"},
      {"@Next alone", "@Next\n", "2,0,0,           ,"},
      {"@Next with doubled opening quotes", "@Next \"\"Disk\" X\n", "2,0,0,X          ,Disk"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir disk;
    disk.Write("TAGFILE", c.file);
    // A new machine for each case, with that case's TAGFILE on its disk.
    TestMachine tm(FloppyWith(disk));
    ASSERT_TRUE(tm.m().dos.SetStartDirectory("A:\\"));
    LoadScript();
    EXPECT_EQ(Describe(scriptCommands), c.commands);
  }
}

// NewCmd(nullptr) starts the list at scriptCommands, and NewCmd with a record links the new one
// behind it and leaves the head alone.
TEST(Script, ParseCutsTheLineAndCopiesTexts) {
  TempDir disk;
  TestMachine tm(FloppyWith(disk));
  char line[] = "@Subdir FONTS \\FONTS\\*.FNT";
  ScriptCommand* cmd = NewCmd(nullptr);
  EXPECT_EQ(scriptCommands, cmd);
  parse(cmd, line);
  // The file specification after @Subdir FONTS turns the record back into a file line and replaces
  // the name, so FONTS is gone.
  EXPECT_EQ(Describe(cmd), "0,0,0,\\FONTS\\*.FNT");
  // "@Subdir FONTS " is 14 characters, so line + 14 is where the specification starts in the
  // caller's buffer.
  EXPECT_NE(cmd->name, line + 14) << "the name is a copy, not a pointer into the line";
  ScriptCommand* second = NewCmd(cmd);
  EXPECT_EQ(cmd->next, second);
  EXPECT_EQ(scriptCommands, cmd);
}

struct MemoryCase {
  const char* name;
  const char* file;
  // False makes the record's own allocation fail. True lets that one succeed, so the copy of a
  // text is what fails.
  bool recordFits;
  const char* tag;
};

// The heap is used up but for room for one record, or none.
void ExhaustHeap(bool keepRecord) {
  // Taken before the heap is filled and released at the end, which leaves a gap of just this size.
  void* kept = keepRecord ? HeapAlloc(sizeof(ScriptCommand)) : nullptr;
  // Takes blocks of 65,536 bytes until none is left, then of half that size, down to single bytes.
  // They stay allocated, since each case has its own machine.
  for (size_t n = size_t(1) << 16; n > 0; n /= 2) {
    while (HeapAlloc(n)) {
    }
  }
  HeapFree(kept);
}

// The tag names the allocation that failed, so each case shows how far the reader got. The exit
// status is 2 for all of them.
TEST(Script, OutOfMemoryEndsWithItsTag) {
  const MemoryCase cases[] = {
      {"record", "\\A\n", false, "(NewCmd)"},
      {"file specification", "\\A\n", true, "(parse.name_of_file)"},
      {"prompt of @Next", "@Next \"Disk\" X\n", true, "(parse.prompt|volume)"},
      {"name of @Subdir", "@Subdir FONTS\n", true, "(parse.subdir)"},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir disk;
    disk.Write("TAGFILE", c.file);
    TestMachine tm(FloppyWith(disk));
    ASSERT_TRUE(tm.m().dos.SetStartDirectory("A:\\"));
    ScrInit();
    SetColorDisplay(0);
    // Last step before LoadScript, so the setup above does not run short of memory itself.
    ExhaustHeap(c.recordFits);
    EXPECT_EQ(tm.Catch([] { LoadScript(); }), 2);
    EXPECT_NE(ScreenBytes(tm).find(c.tag), std::string::npos) << ScreenBytes(tm);
  }
}

// The disk has no TAGFILE at all, which ends the program with status 5, whereas an empty file just
// gives an empty list.
TEST(Script, MissingScriptEndsWithFileNotFound) {
  TempDir disk;
  TestMachine tm(FloppyWith(disk));
  ASSERT_TRUE(tm.m().dos.SetStartDirectory("A:\\"));
  ScrInit();
  SetColorDisplay(0);
  EXPECT_EQ(tm.Catch([] { LoadScript(); }), 5);
  EXPECT_NE(ScreenBytes(tm).find("Cannot find file (tagfile)."), std::string::npos);
}

}  // namespace
