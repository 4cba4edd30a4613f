/*
 * Declares the dialogs that mark printers for copying and the list they share.
 */
#pragma once

struct ListView;
struct PrinterModel;

extern thread_local constinit ListView* printerList;

void SelectPrinters();
bool PickPrinter(const char* caption);
PrinterModel* ChoosePrinter(const char* caption);
void ShowPrinterInfo();
bool AskMorePrinters();
void PrinterHelp();
