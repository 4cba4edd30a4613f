#pragma once

#include <string>

namespace machine {

// What the SAUCE record at the end of an ANSI art file says of it.
struct SauceInfo {
  std::string title;   // at most 35 characters
  std::string author;  // at most 20
  std::string date;    // "CCYYMMDD", or empty
  int columns = 80;
  int rows = 25;
  bool iceColours = true;  // bit 7 of an attribute is a bright background, not blink
  bool nineDots = true;    // the font was shown in cells 9 pixels wide
  std::string font;        // "IBM VGA", "IBM EGA", "IBM VGA50"
};

// Appends to an ANSI file's bytes the end-of-file mark and the 128-byte
// SAUCE record describing them, as ANSI viewers read it.
void AppendSauce(std::string* file, const SauceInfo& info);

}  // namespace machine
