// The demo Printer Disk: driver files of our own invention in the layout the
// installer reads (a header at offset 160 with the signature at 164 and the
// offset of the model-name list at 175), with fixed contents and dates.

#include "demo/printer_disk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct DemoDriver {
  const char* fileName;
  bool signature;
  uint16_t listOffset;
  size_t size;
  std::vector<const char*> models;
};

// 52 models in all, so the list scrolls. FX80 lists a model that DOT9 lists
// too; OLDDRV has no signature, so its models never show.
const DemoDriver kDrivers[] = {
    {"DOT9.KMX",
     true,
     0x0200,
     9216,
     {"IBM Graphics Printer", "IBM Proprinter", "Epson FX-80", "Epson FX-85", "Epson FX-286e",
      "Epson LX-800", "Epson MX-80", "EPSON RX-80", "Star NX-1000", "Okidata ML-182",
      "Citizen 120D", "Panasonic KX-P1180", "Seikosha SP-1000", "Tandy DMP 130",
      "generic 9-pin printer"}},
    {"DOT24.KMX",
     true,
     0x0200,
     11264,
     {"Epson LQ-500", "Epson LQ-850", "Epson LQ-1050", "NEC Pinwriter P2200", "NEC Pinwriter P6",
      "Panasonic KX-P1124", "Star NX-2410", "Toshiba P321SL", "IBM Proprinter X24",
      "Citizen GSX-140", "generic 24-pin printer"}},
    {"FX80.KMX", true, 0x00B7, 5120, {"Epson FX-80"}},
    {"INKJET.KMX",
     true,
     0x0180,
     7680,
     {"HP DeskJet", "HP DeskJet Plus", "hp DeskJet 500", "HP PaintJet", "HP ThinkJet",
      "Canon BJ-130e"}},
    {"LASER.KMX",
     true,
     0x0400,
     14336,
     {"HP LaserJet", "HP LaserJet Plus", "HP LaserJet Series II", "HP LaserJet IIP",
      "HP LaserJet III", "HP_LaserJet compatible", "Kyocera F-1010", "Brother HL-8e",
      "Canon LBP-8 II", "OKIDATA LaserLine 6"}},
    {"OLDDRV.KMX", false, 0x0200, 3072, {"Old dot-matrix driver", "Old laser driver"}},
    {"PLOTTER.KMX",
     true,
     0x0200,
     6144,
     {"HP 7475A plotter", "HP 7550A plotter", "Houston Instrument DMP-40", "Roland DXY-880"}},
    {"PSCRIPT.KMX",
     true,
     0x0300,
     20480,
     {"Apple LaserWriter", "Apple LaserWriter Plus", "QMS-PS 810", "NEC Silentwriter LC-890",
      "PostScript printer"}},
};

// The files' date: the release of version 1.03 (the time 1:03 marks it).
constexpr int kYear = 1991, kMonth = 5, kDay = 20, kHour = 1, kMinute = 3;

// Driver bytes the installer never reads: a fixed generator seeded from the name.
class Filler {
 public:
  explicit Filler(const char* seed) {
    for (const char* p = seed; *p; ++p) state_ = (state_ ^ uint8_t(*p)) * 16777619u;
  }
  char Next() {
    state_ = state_ * 1103515245u + 12345u;
    return char(state_ >> 16);
  }

 private:
  uint32_t state_ = 2166136261u;
};

std::string DriverBytes(const DemoDriver& d) {
  Filler filler(d.fileName);
  std::string data = std::string("Tarnwell 3 printer driver ") + d.fileName + "\r\n\x1a";
  while (data.size() < 160) data += filler.Next();

  // The header: four bytes of driver version, the signature, the model count
  // and two flag bytes, the list offset, and six reserved bytes.
  data += {3, 0, 1, 0};
  if (d.signature)
    data += "KMX.0000";
  else
    data.append(8, '\0');
  data += {char(d.models.size()), 0, 0};
  data += {char(d.listOffset & 0xFF), char(d.listOffset >> 8)};
  data.append(6, '\0');

  while (data.size() < d.listOffset) data += filler.Next();
  int index = 0;
  for (const char* model : d.models) {
    std::string name = model;
    data += char(name.size() + 1);
    data += name;
    data += '\0';
    data += char(index++);
  }
  data += '\0';
  if (data.size() > d.size)
    throw std::runtime_error(std::string("driver too small: ") + d.fileName);
  while (data.size() < d.size) data += filler.Next();
  return data;
}

void SetDate(const fs::path& path) {
  std::tm tm = {};
  tm.tm_year = kYear - 1900;
  tm.tm_mon = kMonth - 1;
  tm.tm_mday = kDay;
  tm.tm_hour = kHour;
  tm.tm_min = kMinute;
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    std::fprintf(stderr, "tarn_demo: cannot set the date of %s\n", path.c_str());
}

}  // namespace

void WriteDemoPrinterDisk(const std::string& dir) {
  fs::create_directories(dir);
  for (const DemoDriver& d : kDrivers) {
    fs::path path = fs::path(dir) / d.fileName;
    std::string bytes = DriverBytes(d);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
    SetDate(path);
  }
}
