#pragma once

#include <cstdint>
#include <string_view>

namespace machine {

// The standard formatted geometry of a floppy format.
struct FloppyFormat {
  std::string_view name;  // as written after format=
  uint16_t sectorsPerCluster;
  uint16_t rootEntries;
  uint16_t totalSectors;
  uint8_t mediaDescriptor;
  uint16_t sectorsPerFat;
  uint16_t sectorsPerTrack;
  uint16_t heads;
  uint16_t dataClusters;
};

inline constexpr uint16_t kSectorBytes = 512;
inline constexpr uint16_t kReservedSectors = 1;
inline constexpr uint16_t kFatCount = 2;

inline constexpr FloppyFormat kFloppyFormats[] = {
    {"160K", 1, 64, 320, 0xFE, 1, 8, 1, 313},      {"180K", 1, 64, 360, 0xFC, 2, 9, 1, 351},
    {"320K", 2, 112, 640, 0xFF, 1, 8, 2, 315},     {"360K", 2, 112, 720, 0xFD, 2, 9, 2, 354},
    {"720K", 2, 112, 1440, 0xF9, 3, 9, 2, 713},    {"1.2M", 1, 224, 2400, 0xF9, 7, 15, 2, 2371},
    {"1.44M", 1, 224, 2880, 0xF0, 9, 18, 2, 2847},
};

// The format of that name (case-insensitive), or null.
const FloppyFormat* FindFloppyFormat(std::string_view name);
// The default format of new and directory media.
const FloppyFormat& DefaultFloppyFormat();

}  // namespace machine
