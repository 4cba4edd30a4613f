#include "machine/frontend/screen_file.h"

#include "machine/frontend/cp437.h"

namespace machine {

std::string ScreenText(const Video& video, bool attrs) {
  const uint8_t* cells = video.Cells();
  int cols = video.Columns();
  std::string out;
  for (int row = 0; row < Video::kRows; ++row) {
    std::string line;
    for (int col = 0; col < 80; ++col) {
      uint8_t ch = col < cols ? cells[(row * cols + col) * 2] : ' ';
      AppendUtf8(&line, Cp437ToUnicode(ch));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  if (attrs) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "--\n";
    for (int row = 0; row < Video::kRows; ++row) {
      for (int col = 0; col < 80; ++col) {
        uint8_t a = col < cols ? cells[(row * cols + col) * 2 + 1] : 0x07;
        out += kHex[a >> 4];
        out += kHex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace machine
