#include "machine/frontend/asciicast.h"

#include <nlohmann/json.hpp>

namespace machine {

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
  last_ = 0;
  return true;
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
