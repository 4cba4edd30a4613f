// Plausible mistakes of a user at the command line, run against the real
// program: each is refused at once with its message and status, and the
// media, the key script and every file beside them stay as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/media/fat_image.h"
#include "machine/media/floppy_format.h"
#include "machine/media/hard_disk_image.h"
#include "support/run_tarninst.h"
#include "support/test_data.h"

namespace {

using testing_support::Has;
using testing_support::PlainRun;
using testing_support::RunTarninst;
using testing_support::TempDir;

// One row of the table: what is added to a working command line, and what the refusal must look
// like. The directories are not known until the test runs, so both args and message carry the
// marks {W} and {R}, which Expand fills in.
struct Mistake {
  // Labels the row's failures through SCOPED_TRACE; it never reaches the program.
  const char* name;
  // The arguments after the machine's; {W} stands for the work directory,
  // which holds program/ (drive A:), floppy.img, link.img (a second name of
  // it), hd.img, c/ (drive C:), keys.txt and out/; {R} for the directory of
  // the runs' own files, which holds fifo.
  std::vector<std::string> args;
  // Looked for within standard error, without the leading "tarninst: ", which the test adds. Its
  // marks are expanded with the same directories as the arguments, so the paths in the two agree.
  std::string message;
  int status;
};

// Each row has one mistake and leans on the machine the test gives it: drive A:, drive C: and a
// readable key script are already on the command line. A message that names two outputs need not
// follow the order of the arguments: the row with --screen first and --report second expects
// "--report {W}/out/run and --screen {W}/out/run". A new row may only use names that the test
// creates below, unless the name is meant to be missing, as {W}/none is.
const Mistake kMistakes[] = {
    // Outputs that would overwrite a medium, the key script or another output.
    {"report onto the hard-disk image",
     {"-D", "{W}/hd.img", "--report", "{W}/hd.img"},
     "--report {W}/hd.img would overwrite the medium of drive D: ({W}/hd.img)",
     64},
    {"recording onto the source floppy",
     {"-B", "{W}/floppy.img", "--record", "{W}/floppy.img"},
     "--record {W}/floppy.img would overwrite the medium of drive B: ({W}/floppy.img)",
     64},
    {"screen onto another name of the floppy",
     {"-B", "{W}/floppy.img", "--screen", "{W}/link.img"},
     "--screen {W}/link.img would overwrite the medium of drive B: ({W}/floppy.img)",
     64},
    {"report onto a new image of the run",
     {"-D", "{W}/new.img,new", "--report", "{W}/new.img"},
     "--report {W}/new.img would overwrite the medium of drive D: ({W}/new.img)",
     64},
    {"report into the read-only source directory",
     {"--report", "{W}/program/report.json"},
     "--report {W}/program/report.json would write inside the directory of drive A: ({W}/program)",
     64},
    {"screens into the destination",
     {"--screens", "{W}/c/shots"},
     "--screens {W}/c/shots would write inside the directory of drive C: ({W}/c)",
     64},
    {"keys recorded over the key script",
     {"--record-keys", "{W}/keys.txt"},
     "--record-keys {W}/keys.txt would overwrite the key script",
     64},
    {"screen and report into one file",
     {"--screen", "{W}/out/run", "--report", "{W}/out/run"},
     "--report {W}/out/run and --screen {W}/out/run name the same file",
     64},
    {"screen and report both on standard output",
     {"--screen", "-", "--report", "-"},
     "--report - and --screen - both write to standard output",
     64},
    {"screen on standard output, the report too by its name",
     {"--screen", "-", "--report", "/dev/stdout"},
     "--report /dev/stdout and --screen - name the same file",
     64},
    {"recording to standard output",
     {"--record", "-"},
     "--record takes a file name (- is standard output only for --screen and --report)",
     64},
    // Outputs that cannot be written, or would block.
    {"report to a FIFO nobody reads",
     {"--report", "{R}/fifo"},
     "--report {R}/fifo is a FIFO with no reader",
     64},
    {"report onto a directory", {"--report", "{W}/out"}, "--report {W}/out is a directory", 64},
    {"screen in a missing directory",
     {"--screen", "{W}/none/end.txt"},
     "--screen {W}/none/end.txt: cannot write the screen file there: no directory {W}/none",
     64},
    // Key scripts that cannot be read to their end.
    {"key script is a directory",
     {"--keys", "{W}/out"},
     "the key script {W}/out is a directory, not a file",
     64},
    {"key script misspelt",
     {"--keys", "{W}/keys.text"},
     "cannot read the key script {W}/keys.text: No such file or directory",
     64},
    // Options as getopt_long users type them.
    {"option misspelt",
     {"--sreen", "end.txt"},
     "unknown option '--sreen'; did you mean --screen?",
     64},
    {"option in capitals",
     {"--Report", "r.json"},
     "unknown option '--Report'; did you mean --report?",
     64},
    {"option with a word too many",
     {"--screens-dir", "shots"},
     "unknown option '--screens-dir'; did you mean --screens?",
     64},
    {"abbreviation that fits several",
     {"--re", "x"},
     "option '--re' is ambiguous; it may be --report, --record-keys or --record",
     64},
    {"drive letter in lower case", {"-c", "{W}/c"}, "unknown option '-c'; did you mean -C?", 64},
    {"switch given a value", {"--auto-disks=yes"}, "--auto-disks takes no value", 64},
    {"medium left out at the end", {"-B"}, "-B needs a medium or directory", 64},
    {"charset misspelt", {"--charset", "latin-1"}, "--charset takes utf8, acs or ascii", 64},
};

// Returns text with every mark replaced, however often it occurs: the hard-disk message holds {W}
// twice, once for the output and once for the medium, and both become the work directory. The text
// is taken by value, so the table row stays as it is for its second use.
std::string Expand(std::string text, const TempDir& work, const TempDir& runs) {
  // The pairs hold pointers so that the TempDir objects are not copied. The inner search resumes
  // where the path was just put in, so it ends only as long as a directory's own path does not
  // contain the mark. The 3 in the replacement is the length of either mark; a longer mark would
  // need its own length there.
  for (const auto& [mark, dir] : {std::pair{"{W}", &work}, std::pair{"{R}", &runs}})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, 3, dir->str());
  return text;
}

// The media are built once and shared by all rows, which works because no row may change them. The
// digest is not taken again between rows, so a row that did change something would make the later
// ones fail too; the first failing trace is the one to look at.
TEST(UserMistakes, EachIsRefusedAtOnceAndTouchesNothing) {
  // Two directories, because work is digested after each run: what belongs to the runs is kept in
  // the other one, where it cannot count as a change.
  TempDir work, runs;
  std::time_t t = e2e::LocalStamp(1991, 5, 27, 10, 30, 0);
  e2e::WriteDisk(work.str() + "/program",
                 {{"TAGFILE", "\\README\r\n", t}, {"README", "Hi\r\n", t}});
  std::string error;
  std::string floppy = work.str() + "/floppy.img", hd = work.str() + "/hd.img";
  // Fatal on failure, as are the other media steps: without the image, a row could be refused for
  // a missing file and not for its own mistake.
  ASSERT_TRUE(machine::CreateFatImage(floppy, *machine::FindFloppyFormat("720K"),
                                      machine::HostClock(), &error))
      << error;
  ASSERT_TRUE(machine::CreateHardDiskImage(hd, 2 << 20, machine::HostClock(), &error)) << error;
  // A hard link, so the two names share one inode. Comparing path strings would not show that
  // link.img is the floppy; the row that writes the screen there needs the files themselves
  // compared.
  ASSERT_EQ(::link(floppy.c_str(), (work.str() + "/link.img").c_str()), 0);
  // Nothing opens the FIFO for reading, and a plain open for writing would wait for a reader. The
  // row expects a refusal instead of that wait.
  ASSERT_EQ(::mkfifo((runs.str() + "/fifo").c_str(), 0600), 0);
  work.Sub("c");
  work.Sub("out");
  work.Write("keys.txt", "Enter\n");
  // Taken only when the whole tree stands; anything made in work after this point would count as
  // damage done by a run.
  const std::string before = e2e::TreeDigest(work.str());
  for (const Mistake& m : kMistakes) {
    SCOPED_TRACE(m.name);
    // Correct on its own, so that a refusal comes from the row's arguments. Rows that test --keys
    // give the option a second time, and their messages name that later script, not this one.
    std::vector<std::string> args = {"-A",     work.str() + "/program,label=PROGRAM,ro",
                                     "-C",     work.str() + "/c",
                                     "--keys", work.str() + "/keys.txt"};
    for (const std::string& a : m.args) args.push_back(Expand(a, work, runs));
    PlainRun run = RunTarninst(runs, args, "/dev/null", 10);
    // Not fatal, so one wrong status still lets the digest check and the remaining rows run.
    EXPECT_EQ(run.status, m.status) << run.err;
    EXPECT_TRUE(Has(run.err, "tarninst: " + Expand(m.message, work, runs))) << run.err;
    EXPECT_EQ(e2e::TreeDigest(work.str()), before);
  }
}

}  // namespace
