#pragma once

// The printer catalogue: driver files (*.kmx) and the models they list.

#include <cstdint>

struct FindData;

struct DriverFile {
  DriverFile* next;
  char* fileName;
  uint16_t size;
  int16_t copied;
};

struct PrinterModel {
  PrinterModel* next;
  char* modelName;
  int16_t modelIndex;
  int16_t picked;
  DriverFile* driverFile;
};

void BuildPrinterList(const char* dir);
void AddKmx(const char* dir, const FindData* entry);
PrinterModel* AddModel(DriverFile* driverFile, const char* name, int modelIndex);
void FreePrinterList();
