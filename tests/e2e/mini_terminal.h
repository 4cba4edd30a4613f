#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {

// Just enough of a terminal for what the program writes: cursor placement,
// clearing, renditions (ignored), the cursor's visibility, UTF-8 text with
// the wrap after the last column, carriage return and line feed (which
// scrolls on the last row).
class MiniTerminal {
 public:
  MiniTerminal(int cols, int rows) : cols_(cols), rows_(rows), cells_(size_t(cols * rows), " ") {}

  // False at a sequence it does not know.
  bool Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return false;
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                    bytes[j] == ';' || bytes[j] == '?'))
          params += bytes[j++];
        if (j >= bytes.size()) return false;
        if (!Sequence(params, bytes[j])) return false;
        i = j + 1;
        continue;
      }
      if (b == '\r' || b == '\n') {
        if (b == '\r') col_ = 0;
        if (b == '\n') LineFeed();
        ++i;
        continue;
      }
      if (b < 0x20) return false;
      size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      Put(bytes.substr(i, n));
      i += n;
    }
    return true;
  }
  // The rows as a screen file has them: trailing blanks dropped.
  std::string Text(int rows) const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
      std::string line;
      for (int c = 0; c < cols_; ++c) line += cells_[size_t(r * cols_ + c)];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }
  std::string Row(int r) const { return Text(r + 1).substr(Text(r).size()); }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }

 private:
  bool Sequence(const std::string& params, char final) {
    if (final == 'm') return true;
    if ((final == 'h' || final == 'l') && (params == "?25" || params == "?1049")) return true;
    if (final == 'J' && params == "2") {
      std::fill(cells_.begin(), cells_.end(), " ");
      return true;
    }
    if (final == 'H') {
      int r = 1, c = 1;
      if (!params.empty() && std::sscanf(params.c_str(), "%d;%d", &r, &c) != 2) return false;
      row_ = r - 1;
      col_ = c - 1;
      return row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_;
    }
    return false;
  }
  void LineFeed() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + cols_);
    cells_.resize(size_t(cols_ * rows_), " ");
  }
  void Put(const std::string& ch) {
    if (col_ >= cols_) {
      col_ = 0;
      row_ = std::min(row_ + 1, rows_ - 1);
    }
    cells_[size_t(row_ * cols_ + col_)] = ch;
    ++col_;
  }
  int cols_, rows_;
  int row_ = 0, col_ = 0;
  std::vector<std::string> cells_;
};

// An asciicast v2 file: its header, the times of its events and all their
// output in one.
struct Cast {
  nlohmann::json header;
  std::vector<double> times;
  std::string output;
};

inline Cast ReadCast(const std::string& path) {
  Cast cast;
  std::istringstream in(ReadFile(path));
  std::string line;
  if (!std::getline(in, line)) return cast;
  cast.header = nlohmann::json::parse(line);
  while (std::getline(in, line)) {
    nlohmann::json event = nlohmann::json::parse(line);
    EXPECT_EQ(event[1], "o");
    cast.times.push_back(event[0].get<double>());
    cast.output += event[2].get<std::string>();
  }
  return cast;
}

}  // namespace e2e
