/*
 * Checks how CheckOutputPaths judges the output settings of a MachineConfig against the media, the
 * key script and one another. The fixture lays out real files, links and a FIFO in a temporary
 * directory, and Config() describes a run that uses them. Each test then sets outputs on such a
 * configuration and looks at the verdict and the error text. The HeldFifos passed in keeps the
 * writing end of an accepted FIFO open, so its lifetime matters in the last test.
 */
#include "machine/output_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/test_data.h"
#include "support/test_machine.h"

namespace machine {
namespace {

namespace fs = std::filesystem;
using testing_support::Has;
using testing_support::TempDir;

// Media and a key script in a directory, as a run would have them: a hard-disk
// image with a second link, a directory floppy, a zip source, a new image.
class OutputPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.Write("disk.img", "image");
    work_.Write("archive.zip", "zip");
    work_.Write("keys.txt", "Enter\n");
    work_.Sub("program");
    work_.Sub("out");
    // A hard link shares the image's inode under an unrelated name, so comparing path text, even
    // with symbolic links resolved, would not find the clash.
    ASSERT_EQ(::link(P("disk.img").c_str(), P("link.img").c_str()), 0);
    // The target is relative and resolves from the link's own directory, so it works wherever the
    // temporary directory lies.
    fs::create_symlink("disk.img", work_.path() / "soft.img");
    fs::create_symlink("program", work_.path() / "alias");
    ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
  }

  // Joins without normalising, so spellings such as out/../new.img reach the check as written.
  std::string P(const std::string& name) const { return work_.str() + "/" + name; }

  static MediumArg Medium(const std::string& path, bool create = false) {
    MediumArg m;
    m.path = path;
    m.create = create;
    return m;
  }

  // Valid as it stands: a test adds outputs to it, and a refusal then comes from those. new.img is
  // not on disk, so a clash with it has to be found from its path.
  MachineConfig Config() const {
    MachineConfig c;
    c.boxA = {Medium(P("program")), Medium(P("archive.zip:DISK1.IMG"))};
    c.boxB = {Medium(P("new.img"), true)};
    c.fixed.push_back({'C', P("disk.img"), Medium(P("disk.img"))});
    c.keysFile = P("keys.txt");
    return c;
  }

  // Google Test builds a new fixture object for each test, so each starts with a fresh directory.
  TempDir work_;
};

// Every output that would overwrite what the run reads or writes, or cannot
// be written at all, is refused with a message naming it.
TEST_F(OutputPaths, OutputsThatWouldClobberAreRefused) {
  struct Case {
    const char* name;
    std::function<void(MachineConfig&)> set;
    // Looked for within the error, so a case may give just a fragment of it.
    std::string message;
  };
  const Case cases[] = {
      {"the image", [&](auto& c) { c.reportFile = P("disk.img"); },
       "--report " + P("disk.img") + " would overwrite the medium of drive C: (" + P("disk.img") +
           ")"},
      {"another link to the image", [&](auto& c) { c.recordFile = P("link.img"); },
       "--record " + P("link.img") + " would overwrite the medium of drive C:"},
      {"a symbolic link to it", [&](auto& c) { c.screenFile = P("soft.img"); },
       "would overwrite the medium of drive C:"},
      {"the archive of a member", [&](auto& c) { c.recordKeysFile = P("archive.zip"); },
       "would overwrite the medium of drive A: (" + P("archive.zip:DISK1.IMG") + ")"},
      {"a new image", [&](auto& c) { c.reportFile = P("out/../new.img"); },
       "would overwrite the medium of drive B:"},
      {"inside a directory medium", [&](auto& c) { c.screenFile = P("program/end.txt"); },
       "--screen " + P("program/end.txt") + " would write inside the directory of drive A: (" +
           P("program") + ")"},
      {"inside it through a link", [&](auto& c) { c.reportFile = P("alias/r.json"); },
       "would write inside the directory of drive A:"},
      {"screens in a directory medium", [&](auto& c) { c.screensDir = P("program/shots/new"); },
       "--screens " + P("program/shots/new") + " would write inside"},
      {"screens into the medium itself", [&](auto& c) { c.screensDir = P("program"); },
       "would write inside"},
      {"the key script", [&](auto& c) { c.recordKeysFile = P("keys.txt"); },
       "--record-keys " + P("keys.txt") + " would overwrite the key script"},
      {"two outputs, one file",
       [&](auto& c) {
         // Neither file exists yet, so there is no inode to compare; the two spellings must be
         // reduced to one path, while the message quotes them as given.
         c.reportFile = P("out/a.txt");
         c.screenFile = P("out/./a.txt");
       },
       "--report " + P("out/a.txt") + " and --screen " + P("out/./a.txt") + " name the same file"},
      {"the screens directory as a file",
       [&](auto& c) {
         c.screensDir = P("out/s");
         c.recordFile = P("out/s");
       },
       "--screens " + P("out/s") + " and --record " + P("out/s") + " name the same file"},
      {"standard output twice",
       [&](auto& c) {
         c.reportFile = "-";
         c.screenFile = "-";
       },
       "--report - and --screen - both write to standard output"},
      {"standard output for a recording", [&](auto& c) { c.recordFile = "-"; },
       "--record takes a file name (- is standard output only for --screen and --report)"},
      {"a directory", [&](auto& c) { c.reportFile = P("out"); },
       "--report " + P("out") + " is a directory"},
      {"a missing directory", [&](auto& c) { c.screenFile = P("none/s.txt"); },
       "--screen " + P("none/s.txt") + ": cannot write the screen file there: no directory " +
           P("none")},
      {"screens below a file", [&](auto& c) { c.screensDir = P("keys.txt/x/y"); },
       "--screens " + P("keys.txt/x/y") +
           ": cannot make the screens directory there: " + P("keys.txt") + " is not a directory"},
      {"screens that are a file", [&](auto& c) { c.screensDir = P("archive.zip"); },
       "--screens " + P("archive.zip") + " is not a directory"},
      {"a FIFO without a reader", [&](auto& c) { c.reportFile = P("fifo"); },
       "--report " + P("fifo") + " is a FIFO with no reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh configuration for each case keeps the output set by one from causing the refusal of
    // the next.
    MachineConfig config = Config();
    c.set(config);
    HeldFifos fifos;
    std::string error;
    EXPECT_FALSE(CheckOutputPaths(config, &fifos, &error));
    EXPECT_TRUE(Has(error, c.message)) << error;
  }
}

TEST_F(OutputPaths, OutputsBesideTheMediaPass) {
  MachineConfig config = Config();
  config.reportFile = P("out/report.json");
  config.screenFile = "-";
  // Neither out/shots nor deep exists: missing levels are accepted for the screens directory,
  // whereas a missing parent is refused for an output file.
  config.screensDir = P("out/shots/deep");
  // Two outputs may both name /dev/null, although two naming one ordinary file are refused.
  config.recordFile = "/dev/null";
  config.recordKeysFile = "/dev/null";
  HeldFifos fifos;
  std::string error;
  EXPECT_TRUE(CheckOutputPaths(config, &fifos, &error)) << error;
  // The name begins with the text of the medium's path, so a plain prefix comparison without a
  // separator would wrongly refuse it.
  config.screenFile = P("program-shots.txt");  // beside the medium's directory, not in it
  config.keysFile = "-";
  EXPECT_TRUE(CheckOutputPaths(config, &fifos, &error)) << error;
}

// A FIFO with a reader passes, and stays open for writing to the end of the
// run, so the reader does not take the check for the end of its input.
TEST_F(OutputPaths, AFifoWithAReaderIsHeldOpen) {
  // Without O_NONBLOCK this open would wait for a writer, and the check that brings one comes
  // later in this same thread.
  int reader = ::open(P("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  MachineConfig config = Config();
  config.reportFile = P("fifo");
  char byte;
  {
    // The inner scope ends the life of fifos before the last read, which closes the writing end.
    HeldFifos fifos;
    std::string error;
    EXPECT_TRUE(CheckOutputPaths(config, &fifos, &error)) << error;
    EXPECT_EQ(::read(reader, &byte, 1), -1) << "a writer is there: no end of input yet";
    // An empty FIFO gives EAGAIN to a non-blocking read while a writer has it open, and 0 once
    // none does.
    EXPECT_EQ(errno, EAGAIN);
  }
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "the end of input comes when the run lets go";
  ::close(reader);
}

}  // namespace
}  // namespace machine
