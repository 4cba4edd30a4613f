/*
 * Printer disk prompt and driver copying, for use around the printer selection.
 */
#pragma once

void CopyPrinterFiles();
char GetPrinterDisk();
