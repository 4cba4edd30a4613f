/*
 * Writes a terminal recording line by line: Open puts the header, Output one event per call, and
 * Close commits the file. End writes through Output and so needs the file still open; it uses the
 * height that Open stored.
 */
#include "machine/frontend/asciicast.h"

#include <nlohmann/json.hpp>

#include "machine/host/local_time.h"

namespace machine {

int64_t RecordingTimestamp(const MachineClock& clock) {
  if (!clock.Fixed()) {
    int64_t seconds = 0;
    int micros = 0;
    host::Now(&seconds, &micros);
    return seconds;
  }
  ClockTime t = clock.Now();
  host::CivilTime c;
  c.year = t.year;
  c.month = t.month;
  c.day = t.day;
  c.hour = t.hour;
  c.minute = t.minute;
  c.second = t.second;
  return host::UtcSeconds(c);
}

bool AsciicastWriter::Open(const std::string& path, int width, int height, int64_t timestamp,
                           std::string* error) {
  OutputResult opened = file_.Open(path, "the recording");
  if (!opened.ok()) {
    *error = opened.message();
    return false;
  }
  nlohmann::json header = {{"version", 2},
                           {"width", width},
                           {"height", height},
                           {"timestamp", static_cast<long long>(timestamp)},
                           {"env", {{"TERM", "xterm-256color"}}}};
  file_.Write(header.dump() + "\n");
  height_ = height;
  last_ = 0;
  return true;
}

void AsciicastWriter::End(double seconds) {
  // A line feed on the last row scrolls, as a shell's own output would.
  Output(seconds, "\033[0m\033[" + std::to_string(height_) + ";1H\r\n\033[?25h");
}

void AsciicastWriter::Output(double seconds, const std::string& text) {
  if (!file_.IsOpen() || text.empty()) return;
  // A time before the last event is raised to it: after 2.5, an event at 2.4 is written as 2.5.
  if (seconds < last_) seconds = last_;
  last_ = seconds;
  // Whole microseconds keep the times exact in the file.
  double rounded = double(static_cast<long long>(seconds * 1e6 + 0.5)) / 1e6;
  nlohmann::json event = {rounded, "o", text};
  // Output may hold bytes that are not valid UTF-8; they become replacement characters, where the
  // default handler would throw.
  file_.Write(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

// Closing a recording that was not opened counts as success.
OutputResult AsciicastWriter::Close() {
  return file_.IsOpen() ? file_.Commit() : OutputResult::Ok();
}

}  // namespace machine
