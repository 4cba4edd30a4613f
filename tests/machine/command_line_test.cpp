/*
 * Checks how the command line and the environment become a MachineConfig. The Parse helper hands
 * arguments and variables to ParseCommandLine and gets back a CommandLine: the config, the help
 * and version flags, and an error text that is empty when the arguments were accepted. Tables of
 * cases cover single options and messages. Three tests walk OptionTable instead, so an option
 * added there is checked against the parser, the help text and the README without a new case.
 */
#include "machine/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/command_line_options.h"

namespace machine {
namespace {

// argv starts with a program name, as main receives it, so the first of args is argv[1]. Its
// pointers lead into the strings of args, which stay alive until the call returns. A name not in
// env gives nullptr, as getenv does for an unset variable, so unset and empty stay distinct.
CommandLine Parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
  std::vector<const char*> argv = {"tarninst"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(int(argv.size()), argv.data(), [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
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

TEST(CommandLine, MediaWithSettings) {
  // Settings follow the path after commas, either as name=value or as bare words such as ro and
  // new. A repeated -A adds to boxA in the order given, so disks/program is at index 0 and p.img
  // at index 1.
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

TEST(CommandLine, SizesAndModes) {
  // K multiplies by 1024 and a bare number counts bytes, so 64K gives 65536 and 8192 stays as it
  // is.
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
  // Several cases sit just past a limit: the label has 12 letters against 11, the long start path
  // has 3 + 124 + 4 = 131 characters against 127, and the key delay is 60001 against 60000. The
  // start path with 64 times D is only 80 characters long, so it meets the directory limit and not
  // the path limit.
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
      {"size without new", {"-C", "d.img,size=32M"}, "needs new"},
      {"size not a size", {"-C", "d.img,new,size=big"}, "takes a size"},
      {"partition 5", {"-C", "d.img,partition=5"}, "1, 2, 3 or 4"},
      {"partition 0", {"-C", "d.img,partition=0"}, "1, 2, 3 or 4"},
      {"floppy settings on a fixed disk", {"-C", "d.img,format=360K"}, "floppy settings"},
      {"hard-disk settings on a floppy", {"-A", "a.img,partition=1"}, "hard-disk settings"},
      {"start longer than DOS allows",
       {"--start", "A:\\" + std::string(124, 'X') + ".EXE"},
       "--start path is longer than DOS allows (at most 127 characters)"},
      {"start directory longer than DOS allows",
       {"--start", "C:\\" + std::string(64, 'D') + "\\TARNINST.EXE"},
       "directory longer than DOS allows (at most 63 characters after C:\\)"},
      {"cwd longer than DOS allows", {"--cwd", "C:\\" + std::string(64, 'D')}, "longer than DOS"},
      {"lower-case letter", {"-c", "dir"}, "unknown option '-c'; did you mean -C?"},
      {"lower-case letter with its value", {"-a/disks/program"}, "did you mean -A?"},
      {"switch with letters after it", {"-hx"}, "-h takes no value"},
      {"charset", {"--charset", "latin1"}, "--charset takes utf8, acs or ascii"},
      {"clock without time", {"--clock", "1991-04-01"}, "--clock takes a local time"},
      {"clock on 30 February", {"--clock", "1992-02-30 10:00:00"}, "--clock"},
      {"clock before DOS dates", {"--clock", "1979-12-31 23:59:59"}, "1980 to 2107"},
      {"clock at hour 24", {"--clock", "1991-04-01 24:00:00"}, "--clock"},
      {"clock with a letter", {"--clock", "1991-04-01 1O:00:00"}, "--clock"},
      {"screen format", {"--screen-format", "txt,gif"}, "not 'gif'"},
      {"empty screen format item", {"--screen-format", "txt,"}, "not ''"},
      {"key delay not a number", {"--key-delay", "fast"}, "--key-delay takes milliseconds"},
      {"key delay too long", {"--key-delay", "60001"}, "0 to 60000"},
      {"scale zero", {"--screen-scale", "0"}, "1 to 4"},
      {"scale five", {"--screen-scale", "5"}, "1 to 4"},
      {"picture kind", {"--picture", "vga"}, "--picture takes adapter or plain"},
      {"phosphor", {"--mono-colour", "blue"}, "green, amber or white"},
      {"font without a file", {"--font", ""}, "--font needs a font file"},
      {"report without file", {"--report"}, "--report needs a file"},
      {"record-keys with empty file", {"--record-keys="}, "--record-keys needs a file"},
      {"record without file", {"--record"}, "--record needs a file"},
      {"switch with a value", {"--attrs=yes"}, "--attrs takes no value"},
      {"value after --", {"--", "-A"}, "unexpected argument '-A'"},
      {"bare word", {"disk.img"}, "unexpected argument 'disk.img'"},
      {"lone dash", {"-"}, "unexpected argument '-'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLine cl = Parse(c.args);
    // The fragment is only part of the message, so the words around it may change. An input that
    // is accepted fails here as well, since nothing is found in an empty error.
    EXPECT_NE(cl.error.find(c.fragment), std::string::npos) << cl.error;
  }
}

// getopt_long's habits: a short option's value attached to it, a long option
// given by the start of its name while that is unambiguous.
TEST(CommandLine, AttachedValuesAndAbbreviations) {
  // A short option's value follows it directly, with no = between, and the rest of that argument
  // is one medium with its settings. --key-d cannot be cut to --key, because --keys starts that
  // way too.
  CommandLine cl = Parse({"-A/path/program,label=PROGRAM", "-Dd.img,ro", "--rep", "r.json",
                          "--screen-f=png", "--att", "--key-d", "20"});
  ASSERT_EQ(cl.error, "");
  ASSERT_EQ(cl.config.boxA.size(), 1u);
  EXPECT_EQ(cl.config.boxA[0].path, "/path/program");
  ASSERT_EQ(cl.config.fixed.size(), 1u);
  EXPECT_EQ(cl.config.fixed[0].letter, 'D');
  EXPECT_TRUE(cl.config.fixed[0].medium.readOnly);
  EXPECT_EQ(cl.config.reportFile, "r.json");
  // The value replaces the default set: txt is on when the option is absent, and png alone leaves
  // it off.
  EXPECT_EQ(cl.config.screenFormats, unsigned(kScreenPng));
  EXPECT_TRUE(cl.config.attrs);
  EXPECT_EQ(cl.config.keyDelayMs, 20);
  EXPECT_TRUE(Parse({"--vers"}).version);
  // A name given whole is that option, even where it starts longer ones.
  cl = Parse({"--screen", "s.txt", "--record", "r.cast"});
  ASSERT_EQ(cl.error, "");
  EXPECT_EQ(cl.config.screenFile, "s.txt");
  EXPECT_EQ(cl.config.recordFile, "r.cast");
  EXPECT_TRUE(cl.config.screensDir.empty() && cl.config.recordKeysFile.empty());

  // --start, --screen and --show all begin with --s, so none can be chosen, and the message has to
  // list the candidates.
  std::string ambiguous = Parse({"--s", "x"}).error;
  EXPECT_NE(ambiguous.find("option '--s' is ambiguous; it may be --start, --screen"),
            std::string::npos)
      << ambiguous;
  EXPECT_NE(ambiguous.find(", --show"), std::string::npos) << ambiguous;
}

// Every start of a long option's name that no other option shares reaches
// that option: its message names the option in full.
TEST(CommandLine, EveryUnambiguousStartOfAName) {
  // The names are collected first because a start can only be judged against the whole table.
  // Entries with no name are left out, and so are short options, whose second character is not a
  // dash.
  std::vector<std::string> names;
  for (const Option& o : OptionTable())
    if (o.name && o.name[1] == '-') names.push_back(o.name);
  for (const Option& o : OptionTable()) {
    if (!o.name || o.name[1] != '-') continue;
    const std::string full = o.name;
    // Length 3 is the shortest start with a letter in it, as two dashes alone end the options. The
    // loop stops one short of the full name, which is no abbreviation.
    for (size_t length = 3; length < full.size(); ++length) {
      std::string start = full.substr(0, length);
      int sharing = 0;
      // The option's own name is in the list, so a count of 1 means that no other name shares this
      // start. For --screen the count stays above 1, as --screens begins with the same letters.
      for (const std::string& n : names) sharing += n.compare(0, length, start) == 0;
      if (sharing != 1) continue;
      SCOPED_TRACE(start);
      // A missing value, or a value for a switch, is refused with the option's name.
      CommandLine cl = Parse({o.argument ? start : start + "=x"});
      // These two can set their flag and end the parse without an error to look at, so either the
      // flag or the full name in the message shows that the option was reached.
      if (full == "--help" || full == "--version") {
        EXPECT_TRUE(cl.help || cl.version || cl.error.find(full) != std::string::npos);
        continue;
      }
      EXPECT_NE(cl.error.find(full), std::string::npos) << cl.error;
    }
  }
}

// A near miss is answered with the option meant; a word far from every option is not.
TEST(CommandLine, NearMissesNameTheOptionMeant) {
  struct Case {
    const char* given;
    const char* meant;  // nullptr: no suggestion
  };
  // Names are matched with their case, so --Screen and --KEYS are unknown but still lead to a
  // suggestion. A value joined by = does not keep --scren=x.txt from being answered with --screen.
  const Case cases[] = {
      {"--sreen", "--screen"},        {"--scren=x.txt", "--screen"},
      {"--Screen", "--screen"},       {"--reprot", "--report"},
      {"--verison", "--version"},     {"--record_keys", "--record-keys"},
      {"--screens-dir", "--screens"}, {"--KEYS", "--keys"},
      {"--frobnicate", nullptr},      {"--x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string error = Parse({c.given, "value"}).error;
    EXPECT_EQ(error.find("unknown option"), 0u) << error;
    if (c.meant)
      EXPECT_NE(error.find(std::string("; did you mean ") + c.meant + "?"), std::string::npos)
          << error;
    else
      EXPECT_EQ(error.find("did you mean"), std::string::npos) << error;
  }
}

TEST(CommandLine, CharsetInAnyCase) {
  const std::pair<const char*, Charset> cases[] = {
      {"UTF-8", Charset::kUtf8}, {"utf-8", Charset::kUtf8},  {"Utf8", Charset::kUtf8},
      {"ACS", Charset::kAcs},    {"Ascii", Charset::kAscii},
  };
  for (const auto& [given, charset] : cases) {
    SCOPED_TRACE(given);
    CommandLine cl = Parse({"--charset", given});
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.config.charset, charset);
  }
  // The hyphen of utf-8 may be left out, but doubling it makes the value one that is refused.
  EXPECT_NE(Parse({"--charset", "utf--8"}).error, "");
}

TEST(CommandLine, Help) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_NE(std::string(UsageText()).find("--keys FILE"), std::string::npos);
}

// Each option with a good value, given as "--name value" and as "--name=value".
TEST(CommandLine, OptionsWithValues) {
  struct Case {
    const char* option;
    const char* value;
    std::function<bool(const MachineConfig&)> took;
  };
  const Case cases[] = {
      {"-A", "a.img,ro", [](auto& c) { return c.boxA.size() == 1 && c.boxA[0].readOnly; }},
      {"-D", "/tmp/d", [](auto& c) { return c.fixed.size() == 1 && c.fixed[0].letter == 'D'; }},
      {"-C", "d,,1.img,new,size=10M,ro",
       [](auto& c) {
         // The doubled comma is one comma of the path, and the three settings after it are split
         // off as usual. For a fixed disk the path is found in dir, beside the medium's settings.
         const machine::MediumArg& m = c.fixed[0].medium;
         // 10M is 10 << 20, or 10485760 bytes. Partition 0 means that none was given; it cannot be
         // asked for, since partition=0 is refused.
         return c.fixed[0].dir == "d,1.img" && m.create && m.readOnly &&
                m.size == uint64_t(10) << 20 && m.partition == 0;
       }},
      {"-E", "d.img,partition=2",
       [](auto& c) { return c.fixed[0].dir == "d.img" && c.fixed[0].medium.partition == 2; }},
      {"--floppies", "2", [](auto& c) { return c.floppies == 2; }},
      {"--display", "cga", [](auto& c) { return c.display == Display::kCga; }},
      {"--mode", "1", [](auto& c) { return c.mode == 1; }},
      {"--start", "C:\\TARN\\SETUP.EXE",
       [](auto& c) { return c.startPath == "C:\\TARN\\SETUP.EXE"; }},
      {"--cwd", "C:\\", [](auto& c) { return c.cwd == "C:\\"; }},
      {"--memory", "600K", [](auto& c) { return c.memory == 600u * 1024; }},
      {"--heap", "1M", [](auto& c) { return c.heap == 1024u * 1024; }},
      {"--keys", "-", [](auto& c) { return c.keysFile == "-"; }},
      {"--screen", "out.txt", [](auto& c) { return c.screenFile == "out.txt"; }},
      {"--screens", "shots", [](auto& c) { return c.screensDir == "shots"; }},
      {"--screen-format", "png,txt,html,ansi",
       [](auto& c) {
         return c.screenFormats == (kScreenTxt | kScreenPng | kScreenHtml | kScreenAnsi);
       }},
      {"--screen-format", "png", [](auto& c) { return c.screenFormats == kScreenPng; }},
      {"--key-delay", "250", [](auto& c) { return c.keyDelayMs == 250; }},
      {"--charset", "acs", [](auto& c) { return c.charset == Charset::kAcs; }},
      {"--charset", "ascii", [](auto& c) { return c.charset == Charset::kAscii; }},
      {"--clock", "2000-02-29 23:59:59",
       [](auto& c) { return c.clock && *c.clock == "2000-02-29 23:59:59"; }},
      {"--clock", "1980-01-01 00:00:00", [](auto& c) { return c.clock.has_value(); }},
      {"--report", "-", [](auto& c) { return c.reportFile == "-"; }},
      {"--record-keys", "typed.keys", [](auto& c) { return c.recordKeysFile == "typed.keys"; }},
      {"--record", "run.cast", [](auto& c) { return c.recordFile == "run.cast"; }},
      {"--screen-format", "ansi-utf8", [](auto& c) { return c.screenFormats == kScreenAnsiUtf8; }},
      {"--picture", "plain", [](auto& c) { return c.picture == PictureStyle::kPlain; }},
      {"--mono-colour", "amber", [](auto& c) { return c.monoColour == Phosphor::kAmber; }},
      {"--screen-scale", "4", [](auto& c) { return c.screenScale == 4; }},
      {"--font", "vga.psf", [](auto& c) { return c.fontFile == "vga.psf"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    CommandLine separate = Parse({c.option, c.value});
    // A refused value must end the test here, because some of the checks read fixed[0] without
    // looking at the size of the list.
    ASSERT_EQ(separate.error, "");
    EXPECT_TRUE(c.took(separate.config));
    if (c.option[1] != '-') continue;  // short options take no "="
    CommandLine joined = Parse({std::string(c.option) + "=" + c.value});
    ASSERT_EQ(joined.error, "");
    EXPECT_TRUE(c.took(joined.config));
  }
}

TEST(CommandLine, Switches) {
  // The defaults are looked at as well, because a switch that was on from the start would pass the
  // checks below without having been read.
  const MachineConfig defaults;
  EXPECT_FALSE(defaults.attrs || defaults.show || defaults.autoDisks);
  CommandLine cl = Parse({"--attrs", "--show", "--auto-disks", "--screen-status"});
  ASSERT_EQ(cl.error, "");
  EXPECT_FALSE(defaults.screenStatus);
  EXPECT_TRUE(cl.config.screenStatus);
  EXPECT_TRUE(cl.config.attrs);
  EXPECT_TRUE(cl.config.show);
  EXPECT_TRUE(cl.config.autoDisks);
  EXPECT_EQ(defaults.charset, Charset::kAuto);
  EXPECT_EQ(defaults.screenFormats, unsigned(kScreenTxt));
}

TEST(CommandLine, HelpAndVersionEndTheParse) {
  // --frobnicate and --memory 1G would each be refused if they were read, so an empty error shows
  // that the parser stopped before them.
  CommandLine version = Parse({"--version", "--frobnicate"});
  EXPECT_TRUE(version.version);
  EXPECT_EQ(version.error, "") << "nothing after --version is read";
  CommandLine help = Parse({"-h", "--memory", "1G"});
  EXPECT_TRUE(help.help);
  EXPECT_EQ(help.error, "");
  EXPECT_FALSE(Parse({"--", "--version"}).version) << "-- ends the options";
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  CommandLine cl = Parse({"--attrs", "--"});
  EXPECT_EQ(cl.error, "");
  EXPECT_TRUE(cl.config.attrs);
  // A value is taken whole, even when it looks like an option.
  cl = Parse({"--keys", "--", "--screen", "-x"});
  ASSERT_EQ(cl.error, "");
  // Had this -- ended the options, --screen would have been a stray argument and the parse would
  // have failed.
  EXPECT_EQ(cl.config.keysFile, "--");
  EXPECT_EQ(cl.config.screenFile, "-x");
  cl = Parse({"--screen=a=b.txt"});
  EXPECT_EQ(cl.config.screenFile, "a=b.txt") << "only the first = splits";
}

TEST(CommandLine, DoubledCommaInAMediumPath) {
  struct Case {
    const char* text;
    const char* path;
    bool readOnly;
  };
  // Commas are taken in pairs from the left: two make one comma in the path, and a single one left
  // over starts a setting. So a,,,ro gives a path ending in a comma and the setting ro, while
  // a,,,,b has two pairs and no setting.
  const Case cases[] = {
      {"Disk 1,, Program.img", "Disk 1, Program.img", false},
      {"Disk 1,, Program.img,ro", "Disk 1, Program.img", true},
      {"a,,,ro", "a,", true},
      {"a,,,,b", "a,,b", false},
      {"trailing,,", "trailing,", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CommandLine cl = Parse({"-A", c.text});
    ASSERT_EQ(cl.error, "");
    ASSERT_EQ(cl.config.boxA.size(), 1u);
    EXPECT_EQ(cl.config.boxA[0].path, c.path);
    EXPECT_EQ(cl.config.boxA[0].readOnly, c.readOnly);
  }
  // After b comes a single comma, which opens a setting with no text, and that is refused.
  EXPECT_NE(Parse({"-A", "a,,b,"}).error.find("unknown setting ''"), std::string::npos);
}

TEST(CommandLine, NoColorWhenSetAndNotEmpty) {
  // Unset and empty have the same effect here, although the lookup reports them differently, as
  // nullptr and as an empty string.
  EXPECT_FALSE(Parse({}).config.noColor);
  EXPECT_FALSE(Parse({}, {{"NO_COLOR", ""}}).config.noColor);
  EXPECT_TRUE(Parse({}, {{"NO_COLOR", "1"}}).config.noColor);
  EXPECT_TRUE(Parse({}, {{"NO_COLOR", "0"}}).config.noColor) << "any text counts";
}

// Every option in the table is in --help, takes "=value" when it takes a value,
// and refuses a missing value with a message naming it.
TEST(CommandLine, EveryOptionOfTheTable) {
  const std::string usage = UsageText();
  for (const Option& o : OptionTable()) {
    if (!o.name) continue;
    SCOPED_TRACE(o.name);
    EXPECT_NE(usage.find(std::string("  ") + o.name), std::string::npos);
    ASSERT_TRUE(o.handler);
    // The rest is for long options with a value: a switch has none to miss, and short options take
    // no =.
    if (!o.argument || o.name[1] != '-') continue;
    CommandLine missing = Parse({o.name});
    EXPECT_NE(missing.error.find(o.name), std::string::npos) << missing.error;
    // An empty value counts as a missing one, so --name= must give the same message as --name with
    // nothing after it, word for word.
    CommandLine empty = Parse({std::string(o.name) + "="});
    EXPECT_EQ(empty.error, missing.error);
  }
}

// The README's table of options names every option of the table.
TEST(CommandLine, ReadmeListsEveryOption) {
  // TARN_SOURCE_DIR must be a string literal, since it is joined to the file name at compile time.
  // If README.md cannot be opened, the text stays empty and the first named option fails.
  std::ifstream in(TARN_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  for (const Option& o : OptionTable()) {
    if (!o.name) continue;
    SCOPED_TRACE(o.name);
    // The name must be followed by a space or a backtick. Without that, the row of --screens would
    // also pass for --screen.
    const std::string row = std::string("| `") + o.name;
    EXPECT_TRUE(readme.str().find(row + " ") != std::string::npos ||
                readme.str().find(row + "`") != std::string::npos);
  }
}

}  // namespace
}  // namespace machine
