#include "machine/frontend/asciicast.h"

#include <nlohmann/json.hpp>

#include "machine/clock.h"

namespace machine {

std::time_t RecordingTimestamp() {
  if (!ClockFixed()) return std::time(nullptr);
  ClockTime t = ClockNow();
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return ::timegm(&tm);
}

AsciicastWriter::~AsciicastWriter() { Close(); }

bool AsciicastWriter::Open(const std::string& path, int width, int height, std::time_t timestamp,
                           std::string* error) {
  Close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    *error = "cannot write the recording " + path;
    return false;
  }
  nlohmann::json header = {{"version", 2},
                           {"width", width},
                           {"height", height},
                           {"timestamp", static_cast<long long>(timestamp)},
                           {"env", {{"TERM", "xterm-256color"}}}};
  std::string line = header.dump() + "\n";
  failed_ = std::fwrite(line.data(), 1, line.size(), file_) != line.size();
  height_ = height;
  last_ = 0;
  return true;
}

void AsciicastWriter::End(double seconds) {
  // A line feed on the last row scrolls, as a shell's own output would.
  Output(seconds, "\033[0m\033[" + std::to_string(height_) + ";1H\r\n\033[?25h");
}

void AsciicastWriter::Output(double seconds, const std::string& text) {
  if (!file_ || text.empty()) return;
  if (seconds < last_) seconds = last_;
  last_ = seconds;
  // Whole microseconds keep the times exact in the file.
  double rounded = double(static_cast<long long>(seconds * 1e6 + 0.5)) / 1e6;
  nlohmann::json event = {rounded, "o", text};
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
}

bool AsciicastWriter::Close() {
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace machine
