/*
 * Gives tests a temporary host directory and a machine whose keyboard is fed from a list. When the
 * program waits for a key, the presenter types the next one into the machine's keyboard; an empty
 * list ends the run through Terminate, and Catch turns a ProgramExit into a status. Row, Char and
 * Attr read the video cells directly.
 */
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("tarn-test-" + std::to_string(rd()));
    // create_directory returns false when the directory already exists, so the loop tries another
    // number; other errors throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken away rights on the directory, which would stop the removal. The error
  // code overloads keep a failure here from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Sub(const std::string& name) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p);
  return p.string();
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const {
  // Small files DOS closed reach the host on the writer thread; a look from
  // outside the machine waits for them as any look through it does.
  if (machine::Machine* m = machine::RunningMachine()) {
    EXPECT_TRUE(m->media().pending.Settle().ok());
  }
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ListPresenter::WaitForKey() {
  ++waits;
  // Terminate must not return, since front on an empty deque is undefined.
  if (keys.empty()) machine::Terminate(75);
  uint16_t k = keys.front();
  keys.pop_front();
  machine_.keyboard.Type(k);
}

TestMachine::TestMachine(const machine::MachineConfig& config) : ProgramRig(config) {
  auto p = std::make_unique<ListPresenter>(m());
  // The raw pointer is taken before the machine gets the presenter; it must not be used once
  // another presenter is attached.
  presenter_ = p.get();
  m().Attach(std::move(p));
}

void TestMachine::Keys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) presenter_->keys.push_back(k);
}

void TestMachine::Type(const std::string& text) {
  for (char c : text) presenter_->keys.push_back(KeyFor(c));
}

std::string TestMachine::Row(int row) const {
  const uint8_t* cells = m().video.Cells();
  int cols = m().video.Columns();
  std::string s;
  // A cell is two bytes, character then attribute. With 80 columns, row 5 column 10 has its
  // character at byte 820 and its attribute at 821.
  for (int c = 0; c < cols; ++c) s += char(cells[(row * cols + c) * 2]);
  return s;
}

uint8_t TestMachine::Char(int col, int row) const {
  return m().video.Cells()[(row * m().video.Columns() + col) * 2];
}

uint8_t TestMachine::Attr(int col, int row) const {
  return m().video.Cells()[(row * m().video.Columns() + col) * 2 + 1];
}

uint16_t KeyFor(char c) {
  static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                     "\\zxcvbnm,./"};
  static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                        "|ZXCVBNM<>?"};
  // The scan code of the first key in each row; the others follow by position. 'c' is at index 3
  // of the last row, so 2Bh + 3 = 2Eh and the key is 2E63h.
  static const uint8_t firstScan[] = {0x02, 0x10, 0x1E, 0x2B};
  unsigned char u = static_cast<unsigned char>(c);
  if (c == ' ') return 0x3920;
  if (c == '\t') return 0x0F09;
  for (int r = 0; r < 4; ++r) {
    const char* a = std::strchr(rows[r], c);
    const char* b = std::strchr(shifted[r], c);
    // strchr also finds the closing zero of a string, so c is tested to keep a zero character from
    // matching.
    if (a && c) return uint16_t(((firstScan[r] + (a - rows[r])) << 8) | u);
    if (b && c) return uint16_t(((firstScan[r] + (b - shifted[r])) << 8) | u);
  }
  // Other characters get scan code 0.
  return u;
}

}  // namespace testing_support
