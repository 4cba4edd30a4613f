#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "install/state.h"
#include "printers/catalogue.h"

namespace printers_test {

// The 183 bytes up to the end of a driver header: filler, the signature at
// 164 and the list offset at 175.
inline std::string KmxHeader(const char* signature = "KMX.0000", uint16_t listOffset = 183) {
  std::string d(160, '\x55');
  d += "\x01\x02\x03\x04";
  d += std::string(signature, 8);
  d += "\xAA\xBB\xCC";
  d += char(listOffset & 0xFF);
  d += char(listOffset >> 8);
  d += std::string(6, '\xEE');
  return d;
}

// One entry of a model-name list: the length byte, the name, its zero, the index.
inline std::string KmxEntry(const std::string& name, int index = 0) {
  return char(name.size() + 1) + name + '\0' + char(index);
}

// A well-formed driver file listing names in order, with indexes 0, 1, ...
inline std::string Kmx(const std::vector<std::string>& names) {
  std::string d = KmxHeader();
  int i = 0;
  for (const std::string& n : names) d += KmxEntry(n, i++);
  return d + '\0';
}

inline std::vector<std::string> ModelNames() {
  std::vector<std::string> names;
  for (PrinterModel* m = printerModels; m; m = m->next) names.push_back(m->modelName);
  return names;
}

inline std::vector<std::string> DriverNames() {
  std::vector<std::string> names;
  for (DriverFile* f = driverFiles; f; f = f->next) names.push_back(f->fileName);
  return names;
}

}  // namespace printers_test
