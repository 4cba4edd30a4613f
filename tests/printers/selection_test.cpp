/*
 * Runs PickPrinter and SelectPrinters on scripted keys and checks the screens they show and the
 * models they mark. The keys are queued before the call, because the dialogue runs to its end
 * inside it. The presenter keeps one screen for each key wait, so Row(n, r) is row r as it stood
 * when key n was about to be read. The catalogue is the global list that BuildPrinterList fills
 * from a temporary directory mounted as drive A:, and the picks are read back from the same list.
 */
#include "printers/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/state.h"
#include "printers/catalogue.h"
#include "printers/kmx_fixture.h"
#include "printers/printer_machine.h"
#include "support/test_data.h"
#include "tui/keys.h"
#include "tui/list_view.h"

namespace {

using printers_test::Kmx;
using printers_test::PrinterMachine;
using testing_support::KeyFor;
using testing_support::TempDir;
using Names = std::vector<std::string>;

// The names come in catalogue order, not in the order of picking, and a model picked twice appears
// once because the pick is a mark on the model.
Names Picked() {
  Names names;
  for (PrinterModel* m = printerModels; m; m = m->next)
    if (m->picked) names.push_back(m->modelName);
  return names;
}

using testing_support::Has;

// Here n counts copies, not bytes: 42 of the three-byte "─" fill 42 columns but take 126 bytes.
std::string Repeat(const char* s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A row of the printer list's box (columns 16 to 61), as the screen file has it.
std::string BoxRow(const std::string& text) {
  // The 42 columns between the borders are a blank, 40 of text and a blank. The text must be ASCII
  // of at most 40 characters, since size() counts bytes and a longer text would make the unsigned
  // 40 - size() wrap.
  return std::string(17, ' ') + "│ " + text + std::string(40 - text.size(), ' ') + " │";
}
const std::string kBoxTop = std::string(17, ' ') + "┌" + Repeat("─", 42) + "┐";
const std::string kBoxBottom = std::string(17, ' ') + "└" + Repeat("─", 42) + "┘";

// Banana and Berry share a first letter, so that a letter key has two models to step through.
TempDir FruitDisk() {
  TempDir disk;
  disk.Write("FRUIT.KMX", Kmx({"Apple", "Banana", "Berry", "Cherry"}));
  return disk;
}

// The fresh installation's dialogue: the first pick, the explanation, one more
// pick that starts on the model chosen last, and N.
TEST(Selection, FreshInstallationPicksUntilNo) {
  TempDir disk = FruitDisk();
  PrinterMachine pm(disk);
  // With freshInstall set, SelectPrinters opens with the question about additional printers and
  // asks for no disk, so the catalogue has to be built before it.
  freshInstall = 1;
  std::strcpy(sourceDir, "A:\\");
  BuildPrinterList(sourceDir);
  auto& s = pm.steps;
  // Waits 0 and 1 pick Banana from the first list, wait 2 answers the question, waits 3 and 4 pick
  // Berry from the second list, and wait 5 takes the N.
  s.Key(kKeyDown);
  s.Key(kKeyEnter);
  s.Key(KeyFor('y'));
  s.Key(kKeyDown);
  s.Key(kKeyEnter);
  s.Key(KeyFor('n'));

  EXPECT_TRUE(PickPrinter("Select Printer"));
  SelectPrinters();

  // This has to be an ASSERT: Row() reads the screens with at(), which throws for a wait that did
  // not happen.
  ASSERT_EQ(s.screens.size(), 6u);
  EXPECT_TRUE(Has(pm.Row(0, 5), "      Select Printer ──"));
  EXPECT_EQ(pm.Row(0, 7), "       Use the ↑ or ↓ keys to highlight your printer, or press");
  EXPECT_EQ(pm.Row(0, 8), "       the first letter of a printer to move quickly through the list,");
  EXPECT_EQ(pm.Row(0, 9), "       pressing  Enter  to accept your selection.");
  EXPECT_EQ(pm.Row(0, 11), kBoxTop);
  EXPECT_EQ(pm.Row(0, 12), BoxRow("Apple"));
  // The four models take rows 12 to 15, so row 16 is the first blank one inside the box.
  EXPECT_EQ(pm.Row(0, 16), BoxRow(""));
  EXPECT_EQ(pm.Row(0, 22), kBoxBottom);
  EXPECT_TRUE(Has(pm.Row(0, 24), "Alt-H")) << "the key-help line of kind 1";

  EXPECT_EQ(pm.Row(2, 7), "       If your system has more than one printer you can select the");
  EXPECT_EQ(pm.Row(2, 8), "       additional printers now.  Later, you can configure Tarnwell");
  EXPECT_EQ(pm.Row(2, 9), "       to use any one of these printers.");
  EXPECT_EQ(pm.Row(2, 11), "       Would you like to select additional printers? (Y/N):");
  EXPECT_TRUE(Has(pm.Row(2, 5), " Select Additional Printers "));
  EXPECT_FALSE(Has(pm.Row(2, 24), "Alt-H")) << "kind 2 after a pick";

  // The second list opens on Banana, the model chosen last: Down picks Berry.
  EXPECT_TRUE(Has(pm.Row(3, 5), " Select Additional Printers "));
  EXPECT_EQ(pm.Row(5, 7), "       Would you like to select additional printers? (Y/N):");
  EXPECT_EQ(Picked(), (Names{"Banana", "Berry"}));
}

// The two b keys go from Apple to Banana and on to Berry. The second list gets nothing but Enter,
// so it can pick Berry only by opening on it.
TEST(Selection, NextListStartsOnTheModelChosenLast) {
  TempDir disk = FruitDisk();
  PrinterMachine pm(disk);
  BuildPrinterList("A:\\");
  pm.steps.Key(KeyFor('b'));
  pm.steps.Key(KeyFor('b'));
  pm.steps.Key(kKeyEnter);
  pm.steps.Key(kKeyEnter);
  EXPECT_TRUE(PickPrinter("Select Printer"));
  EXPECT_TRUE(PickPrinter("Select Printer"));
  EXPECT_EQ(Picked(), (Names{"Berry"})) << "picking Berry twice leaves one pick";
  // Attr takes the column, then the row. Apple is on row 12, so Berry, the third model, is on row
  // 14; 0x70 is reverse video and 0x07 normal.
  EXPECT_EQ(pm.sm.Attr(18, 14), 0x70) << "Berry highlighted when the second list opened";
  EXPECT_EQ(pm.sm.Attr(18, 12), 0x07);
}

// Esc goes to the first model; Alt-H shows the printer help and brings the
// list and the caption back after Enter.
TEST(Selection, EscAndHelpKeepTheListOpen) {
  TempDir disk = FruitDisk();
  PrinterMachine pm(disk);
  BuildPrinterList("A:\\");
  auto& s = pm.steps;
  // End comes first so that the final pick of Apple depends on Esc having moved back. Wait 3 shows
  // the help, which the first Enter closes; wait 4 shows the list again, where the second Enter
  // picks.
  s.Key(kKeyEnd);
  s.Key(kKeyEsc);
  s.Key(kKeyAltH);
  s.Key(kKeyEnter);
  s.Key(kKeyEnter);
  EXPECT_TRUE(PickPrinter("Select Additional Printers"));

  ASSERT_EQ(s.screens.size(), 5u);
  const std::string& help = s.screens[3];
  EXPECT_TRUE(Has(help, " Help ─"));
  for (const char* line : {"Choose your printer from the available list.  If your printer",
                           "is not listed, you may choose one that is compatible, such as",
                           "an IBM Graphics Printer or an HP Laserjet.",
                           "If you are not sure which printer to choose, please consult",
                           "your printer manual or the printer manufacturer."})
    EXPECT_TRUE(Has(help, line)) << line;
  EXPECT_FALSE(Has(help, "Apple"));
  EXPECT_TRUE(Has(pm.Row(4, 5), " Select Additional Printers "));
  EXPECT_EQ(pm.Row(4, 12), BoxRow("Apple"));
  EXPECT_EQ(pm.Row(4, 11), kBoxTop);
  EXPECT_EQ(Picked(), (Names{"Apple"}));
}

// A .KMX file without a driver header adds no model, and PickPrinter then returns false before it
// waits for a key.
TEST(Selection, EmptyCatalogueShowsNoList) {
  TempDir disk;
  disk.Write("BAD.KMX", "not a driver");
  PrinterMachine pm(disk);
  freshInstall = 1;
  BuildPrinterList("A:\\");
  EXPECT_FALSE(PickPrinter("Select Printer"));
  EXPECT_TRUE(pm.steps.screens.empty()) << "no key is read";
  EXPECT_EQ(printerList, nullptr);

  // One key is enough: after Y there is no list to show, and the question is not asked again.
  pm.steps.Key(KeyFor('Y'));
  SelectPrinters();
  EXPECT_EQ(pm.steps.screens.size(), 1u) << "Y ends the dialogue at once";
  EXPECT_TRUE(Picked().empty());
}

TEST(Selection, AddPrintersNoPicksNothing) {
  TempDir disk = FruitDisk();
  PrinterMachine pm(disk);
  // freshInstall is not set here, so the first question comes with the text about printer drivers.
  // The x is neither Y nor N and only makes the question wait again, hence two screens.
  std::strcpy(sourceDir, "?:\\");
  pm.steps.Key(KeyFor('x'));
  pm.steps.Key(KeyFor('n'));
  SelectPrinters();
  ASSERT_EQ(pm.steps.screens.size(), 2u);
  EXPECT_EQ(pm.Row(0, 7), "       Tarnwell supports many popular printers with special");
  EXPECT_EQ(pm.Row(0, 8), "       files called printer drivers.  When you select a printer,");
  EXPECT_EQ(pm.Row(0, 9), "       the appropriate driver will be copied, and you can later");
  EXPECT_EQ(pm.Row(0, 10), "       configure Tarnwell to use that printer.");
  EXPECT_EQ(pm.Row(0, 12), "       Would you like to select a printer? (Y/N):");
  EXPECT_TRUE(Has(pm.Row(0, 5), " Select Additional Printers "));
  // The disk is looked for only after a Y, so an N leaves the drive unresolved.
  EXPECT_STREQ(sourceDir, "?:\\");
  EXPECT_EQ(printerModels, nullptr) << "no catalogue is built";
}

TEST(Selection, AddPrintersFindsTheDiskAndBuildsTheList) {
  TempDir disk = FruitDisk();
  PrinterMachine pm(disk);
  // The "?" stands for a drive still to be found; SelectPrinters replaces it with A once the disk
  // prompt is answered, then builds the catalogue itself.
  std::strcpy(sourceDir, "?:\\");
  auto& s = pm.steps;
  s.Key(KeyFor('y'));
  s.Key(kKeyEnter);  // the Printer Disk is in A:
  s.Key(kKeyDown);
  s.Key(kKeyEnter);
  s.Key(KeyFor('n'));
  SelectPrinters();
  ASSERT_EQ(s.screens.size(), 5u);
  EXPECT_TRUE(Has(pm.Row(1, 7), "Place the Printer Disk in drive  A: and press  Enter ,"));
  EXPECT_TRUE(Has(pm.Row(2, 5), " Select Additional Printers "));
  EXPECT_TRUE(Has(pm.Row(2, 12), "Apple"));
  EXPECT_STREQ(sourceDir, "A:\\");
  EXPECT_EQ(Picked(), (Names{"Banana"}));
}

}  // namespace
