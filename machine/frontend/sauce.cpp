#include "machine/frontend/sauce.h"

#include <cstdint>

#include "machine/little_endian.h"

namespace machine {
namespace {

constexpr size_t kRecordSize = 128;
constexpr uint8_t kCharacterData = 1;
constexpr uint8_t kAnsiFile = 1;
constexpr uint8_t kIceColours = 0x01;
constexpr uint8_t kEightDots = 0x02;
constexpr uint8_t kNineDots = 0x04;
constexpr uint8_t kLegacyAspect = 0x08;

// A field of n bytes: the text, padded with blanks (or zeros), cut to fit.
void Field(uint8_t* at, size_t n, const std::string& text, char pad) {
  for (size_t i = 0; i < n; ++i) at[i] = uint8_t(i < text.size() ? text[i] : pad);
}

}  // namespace

void AppendSauce(std::string* file, const SauceInfo& info) {
  // The size SAUCE gives is that of the data before the end-of-file mark.
  uint32_t size = uint32_t(file->size());
  file->push_back('\x1A');
  uint8_t r[kRecordSize] = {};
  Field(r, 5, "SAUCE", ' ');
  Field(r + 5, 2, "00", ' ');
  Field(r + 7, 35, info.title, ' ');
  Field(r + 42, 20, info.author, ' ');
  Field(r + 62, 20, "", ' ');
  Field(r + 82, 8, info.date, ' ');
  Put32(r + 90, size);
  r[94] = kCharacterData;
  r[95] = kAnsiFile;
  Put16(r + 96, uint16_t(info.columns));
  Put16(r + 98, uint16_t(info.rows));
  // TInfo3 and TInfo4 stay 0; no comment lines.
  r[105] = uint8_t((info.iceColours ? kIceColours : 0) | (info.nineDots ? kNineDots : kEightDots) |
                   kLegacyAspect);
  Field(r + 106, 22, info.font, '\0');
  file->append(reinterpret_cast<const char*>(r), kRecordSize);
}

}  // namespace machine
