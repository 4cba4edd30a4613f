/*
 * Starts tarninst as a separate process and judges it from outside, by exit status, standard
 * output, standard error and the files it leaves. Most tests write a one-file Program Disk into
 * their own temporary directory, build an argument list around it and run it, often from a table
 * of cases. The statuses expected here fall into four groups: 0 for a finished or Ctrl-C run, 64
 * for a command line, script or medium refused, 65 for a failed expect and 75 for a key script
 * that ends while the program waits.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/media/fat_image.h"
#include "machine/media/floppy_format.h"
#include "support/run_tarninst.h"
#include "support/test_data.h"
#include "support/tmux_session.h"

namespace {

using testing_support::PlainRun;
using testing_support::RunTarninst;
using testing_support::TempDir;

// These answers fit a C: drive without TARN3: on one that has it the question about creating the
// directory would not come and the expect would fail. N at the end declines the README, so the run
// finishes without a viewer to close.
const char* const kInstallKeys = R"(
  Enter Enter
  expect "The directory, C:\TARN3, does not exist." Y
  expect "Would you like to view the README file? (Y/N):" N
)";

// A Program Disk that installs one README onto C:\TARN3.
std::string WriteProgramDisk(const std::string& dir) {
  std::time_t t = e2e::LocalStamp(1991, 5, 27, 10, 30, 0);
  e2e::WriteDisk(dir, {{"TAGFILE", "\\README\r\n", t}, {"README", "Read me.\r\n", t}});
  return dir;
}

using testing_support::Has;

TEST(CommandLineRun, VersionAndHelp) {
  TempDir work;
  PlainRun version = RunTarninst(work, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("tarninst ") + TARN_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  PlainRun help = RunTarninst(work, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Has(help.out, "--version")) << help.out;
  // The path is 3 + 64 + 10 = 77 characters long, and its single directory name alone has 64.
  PlainRun drive = RunTarninst(work, {"--start=C:\\" + std::string(64, 'D') + "\\SETUP.EXE"});
  EXPECT_EQ(drive.status, 64);
  EXPECT_TRUE(Has(drive.err, "longer than DOS allows")) << drive.err;
}

TEST(CommandLineRun, KeyScriptFromStandardInput) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/disks/program");
  std::string c = work.Sub("c");
  work.Write("keys.txt", kInstallKeys);
  PlainRun run = RunTarninst(work, {"-A", program + ",label=PROGRAM", "-C", c, "--keys", "-"},
                             work.str() + "/keys.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(e2e::ReadFile(c + "/TARN3/README"), "Read me.\r\n");

  work.Write("bad.txt", "Enter\nFrobnicate\n");
  PlainRun bad = RunTarninst(work, {"-A", program, "-C", c, "--keys=-"}, work.str() + "/bad.txt");
  EXPECT_EQ(bad.status, 64);
  EXPECT_TRUE(Has(bad.err, "(standard input):2:")) << bad.err;
}

// Key scripts as a shell hands them over: a pipe of <(...), standard input
// by "-" or /dev/stdin, and /dev/null, which ends at the first key wait.
TEST(CommandLineRun, KeyScriptsFromAShell) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/program");
  // The command is one string for bash, so paths are quoted in it. --screen - prints the final
  // screen on standard output, where the test can look for the abort message.
  std::string run = testing_support::ShellQuoted(TARN_BINARY) + " -A " +
                    testing_support::ShellQuoted(program + ",label=PROGRAM") + " -C " +
                    testing_support::ShellQuoted(work.Sub("c")) + " --screen - ";
  struct Case {
    const char* keys;
    int status;
    std::string shown;
  };
  const Case cases[] = {
      {"--keys <(printf 'Ctrl-C\\n')", 0, "--- Installation aborted. ---"},
      {"--keys - <<< Ctrl-C", 0, "--- Installation aborted. ---"},
      {"--keys /dev/stdin < <(echo Ctrl-C)", 0, "--- Installation aborted. ---"},
      {"--keys /dev/null", 75, "/dev/null: the key script ran out while the program waits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    int status = 0;
    // Bash is needed for <(...) and <<<, which plain sh need not have. 2>&1 joins the two streams,
    // because the /dev/null row's message is an error while the others' is on the screen.
    std::string out = e2e::RunCommand({"bash", "-c", run + c.keys + " 2>&1"}, &status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(Has(out, c.shown)) << out;
  }
}

// A medium path with a comma, written ",,".
TEST(CommandLineRun, CommaInAMediumPath) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/Disk 1, Program");
  std::string c = work.Sub("c");
  work.Write("keys.txt", kInstallKeys);
  // The directory is named "Disk 1, Program". Its comma is doubled in the argument, while the one
  // before label stays single and starts the option.
  PlainRun run = RunTarninst(work, {"-A", work.str() + "/Disk 1,, Program,label=PROGRAM", "-C", c,
                                    "--keys", work.str() + "/keys.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(e2e::ReadFile(c + "/TARN3/README"), "Read me.\r\n");
}

// Key scripts that cannot be read to their end, and media that are neither files
// nor directories, are refused at once, before any new medium is made.
TEST(CommandLineRun, FilesThatAreNotFilesAreRefused) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/program");
  std::string fifo = work.str() + "/fifo";
  // Nothing writes to this FIFO, so a plain open for reading would wait forever; the program has
  // to look at the file type first.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string dir = work.Sub("dir");
  std::string huge = work.str() + "/huge.keys";
  { std::ofstream(huge) << "Enter\n"; }
  // 16 * 1024 * 1024 + 1 is 16777217 bytes, one more than the limit, and the first line is a valid
  // key, so the size is what gets refused.
  std::filesystem::resize_file(huge, 16 * 1024 * 1024 + 1);
  std::string keys = work.str() + "/keys.txt";
  work.Write("keys.txt", kInstallKeys);
  std::string fresh = work.str() + "/fresh.img";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"key script is a directory", {"--keys", dir}, dir + " is a directory, not a file"},
      {"key script is an endless device",
       {"--keys", "/dev/zero"},
       "/dev/zero is larger than 16 MB"},
      {"key script over 16 MB", {"--keys", huge}, huge + " is larger than 16 MB"},
      {"medium is a FIFO",
       {"-A", program, "-B", fifo, "--keys", keys},
       fifo + " is neither an image file nor a directory"},
      {"medium is a device",
       {"-A", "/dev/zero", "--keys", keys},
       "/dev/zero is neither an image file nor a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-A", program, "-B", fresh + ",new"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    PlainRun run = RunTarninst(work, args, "/dev/null", 10);
    EXPECT_EQ(run.status, 64) << run.err;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    // This goes by the row's name, so a new key script row must have those words in it to get the
    // check. The medium rows are not held to it.
    if (Has(c.name, "key script")) {
      EXPECT_FALSE(e2e::Exists(fresh)) << "made before the refusal";
    }
    // A medium row may have made the image; removing it lets the next row start without one, and
    // remove does not mind a file that is not there.
    std::filesystem::remove(fresh);
  }
  // Standard input is read only up to the same bound.
  PlainRun endless = RunTarninst(work, {"-A", program, "--keys", "-"}, "/dev/zero", 10);
  EXPECT_EQ(endless.status, 64) << endless.err;
  EXPECT_TRUE(Has(endless.err, "(standard input) is larger than 16 MB")) << endless.err;
}

// --screens DIR stays unmade when the run is refused.
TEST(CommandLineRun, RefusedRunMakesNoScreensDirectory) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/program");
  work.Write("keys.txt", kInstallKeys);
  work.Write("bad.txt", "Frobnicate\n");
  // Three levels that do not exist: the check below looks for the topmost, so a path made in part
  // is caught too.
  std::string screens = work.str() + "/screens/deep/er";
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"no terminal", {"-A", program}},
      {"no such start directory", {"-A", program, "--cwd", "A:\\NOWHERE", "--keys", "keys.txt"}},
      {"bad key script", {"-A", program, "--keys", "bad.txt"}},
      {"missing medium", {"-A", "nowhere", "--keys", "keys.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a.ends_with(".txt")) a = work.str() + "/" + a;
    args.insert(args.end(), {"--screens", screens});
    PlainRun run = RunTarninst(work, args);
    EXPECT_EQ(run.status, 64) << run.err;
    EXPECT_FALSE(e2e::Exists(work.str() + "/screens"));
  }
  std::string made = work.Sub("made");
  PlainRun run = RunTarninst(work, {"-A", program, "--screens", made});
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(std::filesystem::is_directory(made)) << "a directory that was there stays";
}

TEST(CommandLineRun, FormatOfAnExistingImageMustMatch) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/program");
  std::string error;
  std::string img720 = work.str() + "/720.img", img12 = work.str() + "/12.img";
  ASSERT_TRUE(machine::CreateFatImage(img720, *machine::FindFloppyFormat("720K"),
                                      machine::HostClock(), &error));
  ASSERT_TRUE(machine::CreateFatImage(img12, *machine::FindFloppyFormat("1.2M"),
                                      machine::HostClock(), &error));
  // An empty script stops at the first key wait with 75, so in the table below 75 means that the
  // medium was accepted and 64 that it was refused.
  work.Write("keys.txt", "");
  struct Case {
    std::string medium;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {img720 + ",format=1.44M", 64, img720 + " is a 720K image, not 1.44M"},
      {img12 + ",format=720K", 64, img12 + " is a 1.2M image, not 720K"},
      {img720 + ",format=720K", 75, ""},
      {img12 + ",format=1.2M,ro", 75, ""},
      {img720, 75, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.medium);
    PlainRun run =
        RunTarninst(work, {"-A", program, "-B", c.medium, "--keys", work.str() + "/keys.txt"});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.message.empty()) {
      EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
  }
}

TEST(CommandLineRun, MessagesNameWhatIsMissing) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/program");
  work.Write("file.txt", "not a directory");
  work.Write("keys.txt", kInstallKeys);
  PlainRun fixedFile = RunTarninst(
      work, {"-A", program, "-C", work.str() + "/file.txt", "--keys", work.str() + "/keys.txt"});
  EXPECT_EQ(fixedFile.status, 64);
  EXPECT_TRUE(Has(fixedFile.err, work.str() + "/file.txt is a text file, not a hard-disk image"))
      << fixedFile.err;

  // Neither run names a disk. The first has no key script either, yet the missing disk is what
  // gets reported.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--keys", work.str() + "/keys.txt"}}) {
    PlainRun none = RunTarninst(work, args);
    EXPECT_EQ(none.status, 64);
    EXPECT_TRUE(Has(none.err, "drive A: holds no disk")) << none.err;
    EXPECT_TRUE(Has(none.err, "-A MEDIUM")) << none.err;
  }
}

// A failed expect shows the screen on standard error after its message.
TEST(CommandLineRun, FailedExpectPrintsTheScreen) {
  TempDir work;
  std::string program = WriteProgramDisk(work.str() + "/program");
  std::string c = work.Sub("c");
  struct Case {
    const char* name;
    std::string keys;
    std::string message;
  };
  // The order matters, as both rows share C:. The first fails before its Enter is sent, so TARN3
  // is still missing when the second row runs kInstallKeys, which expects that.
  const Case cases[] = {
      {"at a key wait", "expect \"Not on the screen\" Enter",
       "keys.txt:1: the screen does not show \"Not on the screen\"\n"},
      {"on the final screen", std::string(kInstallKeys) + "expect \"Not there\"\n",
       "the final screen does not show \"Not there\"\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    work.Write("keys.txt", k.keys);
    PlainRun run =
        RunTarninst(work, {"-A", program + ",label=PROGRAM", "-C", c, "--keys",
                           work.str() + "/keys.txt", "--screen", work.str() + "/screen.txt"});
    EXPECT_EQ(run.status, 65) << run.err;
    size_t at = run.err.find(k.message);
    ASSERT_NE(at, std::string::npos) << run.err;
    // What follows the message must be the screen to the last byte, as --screen wrote it, so
    // nothing else may be printed after it.
    EXPECT_EQ(run.err.substr(at + k.message.size()), work.Read("screen.txt"));
  }
}

}  // namespace
