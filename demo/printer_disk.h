#pragma once

#include <string>

// Writes the demo Printer Disk's driver files (*.KMX) into the host directory dir.
void WriteDemoPrinterDisk(const std::string& dir);
