#pragma once

#include <cstdint>
#include <string>

#include "machine/clock.h"
#include "machine/output_files.h"

namespace machine {

// The header's timestamp: the machine's clock when it is fixed (--clock,
// SOURCE_DATE_EPOCH), read as UTC as the machine reads SOURCE_DATE_EPOCH, so
// that two recordings of a run are the same bytes; else the time now.
int64_t RecordingTimestamp(const MachineClock& clock);

// A recording in asciicast v2: a JSON header line, then one JSON array per
// piece of terminal output, [seconds, "o", text].
class AsciicastWriter {
 public:
  AsciicastWriter() = default;
  AsciicastWriter(const AsciicastWriter&) = delete;
  AsciicastWriter& operator=(const AsciicastWriter&) = delete;

  // Opens the file and writes the header; false with *error when it cannot.
  bool Open(const std::string& path, int width, int height, int64_t timestamp, std::string* error);
  bool IsOpen() const { return file_.IsOpen(); }
  // Output at seconds since the start; times never go backwards.
  void Output(double seconds, const std::string& text);
  // The last output: the renditions reset and the cursor shown on a line of
  // its own below the recorded rows, where a shell's prompt goes after a replay.
  void End(double seconds);
  // Ends the recording: the whole file is in place, or the result says why not.
  OutputResult Close();

 private:
  OutputFile file_;
  int height_ = 0;
  double last_ = 0;
};

}  // namespace machine
