/*
 * Runs the whole installer on a program disk written for each case and checks what its README
 * viewer puts on the screen. InstallWithReadme writes the disk and supplies the key script up to
 * the Y that asks for the viewer; each test appends the keys that follow. One test compares the
 * viewer's rows with the expected items and the installed copy with the source bytes. The other
 * expects an error box and no viewer screen. Both require exit status 0 and the completion
 * message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::Has;
using testing_support::RunBinary;
using testing_support::TempDir;

const char* const kViewerKeys = "Press ↑, ↓,  PgUp ,  PgDn  to view file,  Esc  to finish.";

// A Program Disk whose script copies only the README (when there is one) onto C:\TARN3.
testing_support::BinaryRun InstallWithReadme(const TempDir& work, const std::string* readme,
                                             const std::string& viewKeys) {
  std::time_t t = e2e::LocalStamp(1991, 5, 27, 10, 30, 0);
  std::vector<e2e::FixtureFile> files = {{"TAGFILE", "\\README\r\n", t}};
  // With a null readme the TAGFILE still names \README, so the script asks for a file the disk
  // does not hold.
  if (readme) files.push_back({"README", *readme, t});
  e2e::WriteDisk(work.str() + "/program", files);
  work.Sub("c");
  return RunBinary(work,
                   {"-A", work.str() + "/program,label=PROGRAM", "-C", work.str() + "/c",
                    "--screens", work.str() + "/screens"},
                   R"(
    Enter Enter
    expect "The directory, C:\TARN3, does not exist." Y
    expect "Would you like to view the README file? (Y/N):" Y
  )" + viewKeys);
}

// A slice of the endlessly repeated alphabet, from position from: Letters(68, 131) starts with
// 'B', as 131 % 26 is 1, and equals characters 131 to 198 of Letters(200).
std::string Letters(size_t count, size_t from = 0) {
  std::string s;
  for (size_t i = from; i < from + count; ++i) s += char('A' + i % 26);
  return s;
}

// The viewer shows one item per row from row 6, text from column 6, at most 68
// characters; rows after the items stay blank.
TEST(ReadmeView, LinesBecomeItems) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // the first rows of the view; the rest are blank
  };
  const std::string a130(130, 'a');
  // A line breaks into items after 131 characters, but a row shows 68. The 200 letters thus appear
  // as letters 0 to 67 and 131 to 198, and the last letter is cut off.
  const Case cases[] = {
      {"empty file: one blank item", "", {}},
      {"three lines and the blank item", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three", ""}},
      {"last line without a line feed", "one\r\nlast", {"one", "last", ""}},
      {"a bare line feed ends a line too", "one\ntwo\n", {"one", "two", ""}},
      {"200 characters: items of 131 and 69",
       Letters(200) + "\r\nafter\r\n",
       {Letters(68), Letters(68, 131), "after", ""}},
      {"exactly 131 characters: an empty item follows",
       a130 + "Z\r\nafter\r\n",
       {a130.substr(0, 68), "", "after", ""}},
      {"130 characters: no empty item", a130 + "\r\nafter\r\n", {a130.substr(0, 68), "after", ""}},
      {"Ctrl-Z ends the text", "one\r\n\x1atwo\r\n", {"one", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    auto run = InstallWithReadme(work, &c.bytes, std::string("expect \"") + kViewerKeys + "\" Esc");

    ASSERT_TRUE(e2e::EndedWith(run, 0));
    EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
    std::vector<std::string> screens = e2e::ScreensShowing(work.str() + "/screens", kViewerKeys);
    // The script presses a single key in the viewer, the Esc that closes it, so one saved screen
    // shows the key line.
    ASSERT_EQ(screens.size(), 1u);
    for (int r = 0; r < 17; ++r) {
      std::string want = r < int(c.rows.size()) ? c.rows[r] : "";
      // The slice starts one column before the text, so a filled row has a leading space and a
      // blank one compares as empty.
      EXPECT_EQ(e2e::ScreenRow(screens[0], 6 + r, 5, 70), want.empty() ? "" : " " + want)
          << "row " << r;
    }
    // Ctrl-Z ends the view only; the copied file must keep the bytes after it.
    EXPECT_EQ(e2e::ReadFile(work.str() + "/c/TARN3/README"), c.bytes);
  }
}

// The viewer's failures are reported in a box and the installation completes.
TEST(ReadmeView, FailuresAreReportedAndTheInstallationCompletes) {
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
    const char* message;
  };
  // 65403 + 133 is 65536, one more than a 16-bit size can hold.
  const Case cases[] = {
      {"65403 bytes do not fit with the 133 bytes beyond", true, std::string(65403, 'x'),
       "Not enough memory to view readme file."},
      {"no README on the disk", false, "", "The README file was not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    auto run = InstallWithReadme(work, c.present ? &c.bytes : nullptr,
                                 std::string("expect \"") + c.message + "\" Enter");

    ASSERT_TRUE(e2e::EndedWith(run, 0));
    EXPECT_EQ(e2e::ScreenRow(run.screen, 0), "--- Installation complete. ---");
    EXPECT_TRUE(e2e::ScreensShowing(work.str() + "/screens", kViewerKeys).empty());
  }
}

}  // namespace
