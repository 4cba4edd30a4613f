#pragma once

#include <ctime>
#include <string>

#include "machine/output_files.h"

namespace machine {

// A recording in asciicast v2: a JSON header line, then one JSON array per
// piece of terminal output, [seconds, "o", text].
class AsciicastWriter {
 public:
  AsciicastWriter() = default;
  AsciicastWriter(const AsciicastWriter&) = delete;
  AsciicastWriter& operator=(const AsciicastWriter&) = delete;

  // Opens the file and writes the header; false with *error when it cannot.
  bool Open(const std::string& path, int width, int height, std::time_t timestamp,
            std::string* error);
  bool IsOpen() const { return file_.IsOpen(); }
  // Output at seconds since the start; times never go backwards.
  void Output(double seconds, const std::string& text);
  // Ends the recording: the whole file is in place, or the result says why not.
  OutputResult Close();

 private:
  OutputFile file_;
  double last_ = 0;
};

}  // namespace machine
