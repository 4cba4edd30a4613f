/*
 * Lets the user mark the printer models whose drivers are to be copied. On a fresh installation
 * SelectPrinters builds no catalogue and works with the one in memory; otherwise it asks for the
 * printer disk and builds the catalogue from it. Each pick runs the shared list view over
 * printerModels and sets picked, the mark CopyPrinterFiles goes by.
 */
#include "printers/selection.h"

#include "install/frame.h"
#include "install/state.h"
#include "printers/catalogue.h"
#include "printers/driver_copy.h"
#include "tui/keys.h"
#include "tui/list_view.h"
#include "tui/message.h"
#include "tui/printf.h"
#include "tui/video.h"

// One list view per thread, null until ChoosePrinter first needs it.
thread_local constinit ListView* printerList;

namespace {

// The null entry marks the end, as HelpMsg is given no count.
const char* const printerHelpLines[] = {
    "",
    "Choose your printer from the available list.  If your printer",
    "is not listed, you may choose one that is compatible, such as",
    "an IBM Graphics Printer or an HP Laserjet.",
    "",
    "If you are not sure which printer to choose, please consult",
    "your printer manual or the printer manufacturer.",
    "",
    nullptr,
};

}  // namespace

void SelectPrinters() {
  ShowStep("Select Additional Printers");
  if (freshInstall) {
    ClearWorkArea();
    ScrPrintf("If your system has more than one printer you can select the\r");
    ScrPrintf("additional printers now.  Later, you can configure Tarnwell\r");
    ScrPrintf("to use any one of these printers.\r\r");
    if (!AskMorePrinters()) return;
  } else {
    ShowPrinterInfo();
    ScrPrintf("Would you like to select a printer? (Y/N): %z");
    if (!AnswerYesNo()) return;
    ClearWorkArea();
    // Only the drive letter is replaced: "A:\" with the answer B becomes "B:\", and a directory
    // after it is kept.
    sourceDir[0] = GetPrinterDisk();
    ClearWorkArea();
    ShowStep("Building Printer List");
    BuildPrinterList(sourceDir);
  }
  for (;;) {
    // An empty catalogue or a list left without a choice ends the selection with no further
    // question; earlier picks stay marked.
    if (!PickPrinter("Select Additional Printers")) return;
    ClearWorkArea();
    if (!AskMorePrinters()) return;
  }
}

bool PickPrinter(const char* caption) {
  FlushKeys();
  ShowStep(caption);
  PrinterModel* model = ChoosePrinter(caption);
  if (!model) return false;
  model->picked = 1;
  return true;
}

PrinterModel* ChoosePrinter(const char* caption) {
  // Returning here keeps InitList from being called without models.
  if (!printerModels) {
    ShowKeyHelp(2);
    return nullptr;
  }
  ShowKeyHelp(1);
  // Kept for the whole run, so that every pick starts on the model chosen last.
  if (!printerList) printerList = InitList(printerModels, 19, 12, 40, 10, 0);
  ClearWorkArea();
  // Characters 18 and 19 hex are the up and down arrows of the PC character set.
  ScrPrintf("Use the %[\x18] or %[\x19] keys to highlight your printer, or press\r", kAttrReverse,
            kAttrReverse);
  ScrPrintf("the first letter of a printer to move quickly through the list,\r");
  ScrPrintf("pressing %[ Enter ] to accept your selection.", kAttrReverse);
  auto* model = static_cast<PrinterModel*>(RunList(printerList, PrinterHelp, caption));
  ShowKeyHelp(2);
  return model;
}

void ShowPrinterInfo() {
  ClearWorkArea();
  ScrPrintf("Tarnwell supports many popular printers with special\r");
  ScrPrintf("files called printer drivers.  When you select a printer,\r");
  ScrPrintf("the appropriate driver will be copied, and you can later\r");
  ScrPrintf("configure Tarnwell to use that printer.\r\r");
}

bool AskMorePrinters() {
  ScrPrintf("Would you like to select additional printers? (Y/N): %z");
  ShowCursor();
  bool yes = AnswerYesNo();
  HideCursor();
  return yes;
}

void PrinterHelp() { HelpMsg(printerHelpLines); }
