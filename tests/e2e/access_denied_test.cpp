/*
 * Runs the installer over a destination whose TARN.EXE cannot be written, and checks the exit
 * status, the two messages on the screen and that the old contents survive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/run_binary.h"
#include "support/test_machine.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

// A destination file DOS cannot create over (read-only) ends the installation with class 3.
TEST(AccessDenied, ReadOnlyDestinationFileEndsWithClass3) {
  TempDir work, program, c;
  program.Write("tagfile", "\\TARN.EXE\n");
  program.Write("TARN.EXE", "new program\n");
  c.Write("TARN3/TARN.EXE", "old\n");
  // Mode 0444 clears the write bits of a file that must already exist, so this follows the Write;
  // without it the run would have nothing to refuse.
  ASSERT_EQ(::chmod((c.str() + "/TARN3/TARN.EXE").c_str(), 0444), 0);

  auto run = RunBinary(work, {"-A", program.str() + ",label=PROGRAM", "-C", c.str()},
                       "Enter  # welcome\nEnter  # C:\\TARN3 exists\n");
  EXPECT_EQ(run.status, 3) << run.screen << run.stderrText;
  EXPECT_TRUE(Has(run.screen, "Cannot copy file (TARN.EXE) -- access denied."));
  EXPECT_TRUE(Has(run.screen, "--- Installation aborted. ---"));
  EXPECT_EQ(c.Read("TARN3/TARN.EXE"), "old\n") << "the read-only file is left as it was";
}

}  // namespace
