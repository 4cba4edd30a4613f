/*
 * Checks how the installer's command line becomes a machine configuration. Parse stands in for a
 * shell: it turns a list of arguments into argv and hands back the resulting CommandLine. The
 * tests that expect success look at the error text before the configuration, since an empty error
 * is what marks accepted input. Bad input is covered by a table that pairs arguments with a piece
 * of the expected message.
 */
#include "machine/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace machine {
namespace {

// argv[0] is filled with a program name, so args holds only what follows it. The pointers refer to
// the strings in args, which live until the call returns.
CommandLine Parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"tarninst"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(int(argv.size()), argv.data());
}

TEST(CommandLine, DefaultsDescribeAOneFloppyColourPc) {
  CommandLine cl = Parse({});
  ASSERT_EQ(cl.error, "");
  EXPECT_EQ(cl.config.floppies, 1);
  EXPECT_EQ(cl.config.dosMajor, 3);
  EXPECT_EQ(cl.config.mode, 3);
  EXPECT_EQ(cl.config.startPath, "A:\\TARNINST.EXE");
  EXPECT_EQ(cl.config.memory, 512u * 1024);
  EXPECT_EQ(cl.config.heap, 48u * 1024);
  EXPECT_TRUE(cl.config.boxA.empty());
}

// Settings follow the medium's path after commas, and repeated -A options fill boxA in the order
// given.
TEST(CommandLine, MediaWithSettings) {
  CommandLine cl = Parse({"-A", "disks/program,label=PROGRAM", "-A", "p.img,ro", "-B",
                          "new1.img,new,format=360K", "-C", "/tmp/c", "--auto-disks"});
  ASSERT_EQ(cl.error, "");
  const MachineConfig& c = cl.config;
  ASSERT_EQ(c.boxA.size(), 2u);
  EXPECT_EQ(c.boxA[0].path, "disks/program");
  EXPECT_EQ(*c.boxA[0].label, "PROGRAM");
  EXPECT_TRUE(c.boxA[1].readOnly);
  ASSERT_EQ(c.boxB.size(), 1u);
  EXPECT_TRUE(c.boxB[0].create);
  EXPECT_EQ(c.boxB[0].format, "360K");
  EXPECT_EQ(c.floppies, 2) << "-B gives the machine a second floppy drive";
  ASSERT_EQ(c.fixed.size(), 1u);
  EXPECT_EQ(c.fixed[0].letter, 'C');
  EXPECT_TRUE(c.autoDisks);
}

// A K suffix multiplies by 1024, so 64K is 65536; a bare number such as 8192 counts bytes.
TEST(CommandLine, SizesAndModes) {
  CommandLine cl = Parse({"--memory", "64K", "--heap", "8192", "--display", "mono", "--dos", "2"});
  ASSERT_EQ(cl.error, "");
  EXPECT_EQ(cl.config.memory, 64u * 1024);
  EXPECT_EQ(cl.config.heap, 8192u);
  EXPECT_EQ(cl.config.mode, 7) << "a mono display starts in mode 7";
  EXPECT_EQ(cl.config.dosMajor, 2);
}

TEST(CommandLine, BadInputIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* fragment;
  };
  const Case cases[] = {
      {"unknown option", {"--frobnicate"}, "unknown option"},
      {"missing value", {"-A"}, "needs a medium"},
      {"bad setting", {"-A", "x,colour=red"}, "unknown setting"},
      {"bad format", {"-A", "x,format=100K"}, "unknown format"},
      {"long label", {"-A", "x,label=ABCDEFGHIJKL"}, "1 to 11"},
      {"label on new", {"-A", "x.img,new,label=X"}, "no label"},
      {"B without second drive", {"-B", "x", "--floppies", "1"}, "second floppy"},
      {"memory too large", {"--memory", "1M"}, "624K"},
      {"memory unit", {"--memory", "12Q"}, "size"},
      {"dos version", {"--dos", "4"}, "2 or 3"},
      {"mono mode", {"--display", "mono", "--mode", "3"}, "mode 7"},
      {"graphics mode", {"--mode", "13"}, "text mode"},
      {"start without drive", {"--start", "TARNINST.EXE"}, "with a drive"},
      {"fixed twice", {"-C", "a", "-C", "b"}, "twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Arguments that are wrongly accepted leave the error empty, so the fragment is not found and
    // the case fails.
    CommandLine cl = Parse(c.args);
    EXPECT_NE(cl.error.find(c.fragment), std::string::npos) << cl.error;
  }
}

TEST(CommandLine, Help) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_NE(std::string(UsageText()).find("--keys FILE"), std::string::npos);
}

}  // namespace
}  // namespace machine
