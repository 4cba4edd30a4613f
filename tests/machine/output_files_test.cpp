#include "machine/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/exit_status.h"
#include "support/small_tmpfs.h"
#include "support/test_data.h"
#include "support/test_machine.h"

namespace machine {
namespace {

namespace fs = std::filesystem;
using testing_support::Has;
using testing_support::TempDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in dir, so that a test sees a temporary file left behind.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A regular file is replaced whole: another link keeps the old bytes, the
// permissions stay, a symbolic link still leads to it, nothing else is left.
TEST(OutputFile, AFileIsReplacedWholeAndItsLinksKeepTheirBytes) {
  TempDir dir;
  std::string out = dir.str() + "/out.txt";
  dir.Write("out.txt", "old bytes");
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  ASSERT_EQ(::link(out.c_str(), (dir.str() + "/hard").c_str()), 0);
  fs::create_symlink("out.txt", dir.path() / "soft");

  ASSERT_TRUE(WriteOutputFile(dir.str() + "/soft", "new", "the screen file").ok());
  EXPECT_EQ(Slurp(out), "new");
  EXPECT_EQ(Slurp(dir.str() + "/hard"), "old bytes");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "soft"));
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(dir.str()), (std::vector<std::string>{"hard", "out.txt", "soft"}));

  ASSERT_TRUE(WriteOutputFile(dir.str() + "/fresh.txt", "", "the report").ok());
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "fresh.txt")) << "an empty output is a file too";
}

// A stream's lines reach the temporary file as they are written, so a killed
// run leaves them there; the name gets them only at the end.
TEST(OutputFile, AStreamGrowsBesideItsNameUntilTheEnd) {
  TempDir dir;
  std::string out = dir.str() + "/keys.txt";
  dir.Write("keys.txt", "earlier");
  OutputFile file;
  ASSERT_TRUE(file.Open(out, "the key script").ok());
  file.Write("Enter\n");
  std::string temp = dir.str() + "/.keys.txt.tarninst-" + std::to_string(::getpid());
  EXPECT_EQ(Slurp(temp), "Enter\n");
  EXPECT_EQ(Slurp(out), "earlier");
  file.Write("Esc\n");
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_EQ(Slurp(out), "Enter\nEsc\n");
  EXPECT_FALSE(fs::exists(temp));

  // One that never ends takes its temporary file away and leaves the name alone.
  {
    OutputFile dropped;
    ASSERT_TRUE(dropped.Open(out, "the key script").ok());
    dropped.Write("lost\n");
  }
  EXPECT_EQ(Slurp(out), "Enter\nEsc\n");
  EXPECT_EQ(Names(dir.str()), std::vector<std::string>{"keys.txt"});
}

// On a full file system the write fails with the reason, and the file that
// was there stays whole; no temporary file is left.
TEST(OutputFile, AFullFileSystemLeavesTheEarlierFile) {
  testing_support::SmallTmpfs small;
  if (!small.ok()) GTEST_SKIP() << small.why();
  std::string out = small.str() + "/report.json";
  { std::ofstream(out) << "{\"earlier\": true}\n"; }
  ASSERT_TRUE(small.Fill());
  OutputResult r = WriteOutputFile(out, std::string(100000, 'x'), "the report");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), ENOSPC);
  EXPECT_EQ(r.message(), "cannot write the report " + out + ": No space left on device");
  EXPECT_EQ(Slurp(out), "{\"earlier\": true}\n");
  EXPECT_EQ(Names(small.str()), (std::vector<std::string>{"filler", "report.json"}));
}

// FIFOs and devices are written as they are; a FIFO without a reader, a
// reader that goes away and a full device are failures, never a wait or a
// SIGPIPE.
TEST(OutputFile, FifosAndDevicesAreWrittenDirectly) {
  TempDir dir;
  std::string fifo = dir.str() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OutputResult none = WriteOutputFile(fifo, "x", "the report");
  EXPECT_EQ(none.message(), "cannot write the report " + fifo + ": the FIFO has no reader");

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteOutputFile(fifo, "to the reader", "the report").ok());
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 13);
  EXPECT_STREQ(got, "to the reader");

  OutputFile gone;
  ASSERT_TRUE(gone.Open(fifo, "the recording").ok());
  ::close(reader);
  gone.Write("nobody reads this");
  OutputResult broken = gone.Commit();
  EXPECT_EQ(broken.error(), EPIPE) << broken.message();

  EXPECT_TRUE(WriteOutputFile("/dev/null", "x", "the screen file").ok());
  EXPECT_TRUE(Has(WriteOutputFile("/dev/full", "x", "the screen file").message(),
                  "/dev/full: No space left on device"));
  EXPECT_TRUE(Has(WriteOutputFile(dir.str(), "x", "the report").message(), "Is a directory"));
  EXPECT_TRUE(Has(WriteOutputFile(dir.str() + "/no/dir/r.json", "x", "the report").message(),
                  "cannot make a temporary file beside it: No such file or directory"));
  EXPECT_EQ(Names(dir.str()), std::vector<std::string>{"fifo"});
}

// The file standard output already writes (/dev/stdout, or its own name) is
// written through it, at its end: the shell's ">>" keeps what it had.
TEST(OutputFile, TheFileOfStandardOutputIsWrittenThroughIt) {
  TempDir dir;
  std::string log = dir.str() + "/log";
  dir.Write("log", "earlier\n");
  int saved = ::dup(STDOUT_FILENO);
  int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  std::fflush(stdout);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  struct stat before {};
  ::stat(log.c_str(), &before);
  OutputResult byLink = WriteOutputFile("/dev/stdout", "one\n", "the report");
  OutputResult byName = WriteOutputFile(log, "two\n", "the report");
  OutputResult byDash = WriteOutputFile("-", "three\n", "the report");
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_TRUE(byLink.ok()) << byLink.message();
  EXPECT_TRUE(byName.ok()) << byName.message();
  EXPECT_TRUE(byDash.ok()) << byDash.message();
  struct stat after {};
  ::stat(log.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(Slurp(log), "earlier\none\ntwo\nthree\n");
}

TEST(OutputFile, FailuresMakeACompleteRunEndWith74) {
  OutputFailures failures;
  EXPECT_EQ(failures.StatusOf(kExitComplete), kExitComplete);
  failures.Note(OutputResult::Ok());
  EXPECT_FALSE(failures.Any());
  for (int i = 1; i <= 7; ++i) failures.Note(OutputResult::Failed("f" + std::to_string(i)));
  EXPECT_EQ(failures.StatusOf(kExitComplete), kExitOutputFailed);
  EXPECT_EQ(failures.StatusOf(kExitExpectFailed), kExitExpectFailed) << "the first cause stays";
  std::vector<std::string> lines = failures.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "f1");
  EXPECT_EQ(lines.back(), "and 2 more writes of output files failed");
}

}  // namespace
}  // namespace machine
