#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace machine {

// A recording in asciicast v2: a JSON header line, then one JSON array per
// piece of terminal output, [seconds, "o", text].
class AsciicastWriter {
 public:
  AsciicastWriter() = default;
  ~AsciicastWriter();
  AsciicastWriter(const AsciicastWriter&) = delete;
  AsciicastWriter& operator=(const AsciicastWriter&) = delete;

  // Creates the file and writes the header; false with *error when it cannot.
  bool Open(const std::string& path, int width, int height, std::time_t timestamp,
            std::string* error);
  bool IsOpen() const { return file_ != nullptr; }
  // Output at seconds since the start; times never go backwards.
  void Output(double seconds, const std::string& text);
  // Closes the file; false when a write failed.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  double last_ = 0;
  bool failed_ = false;
};

}  // namespace machine
