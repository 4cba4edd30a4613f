#pragma once

#include <string>

#include "support/test_machine.h"

namespace testing_support {

// A file system of a few kilobytes mounted in a fresh directory, to be filled
// up: tests of writes that run out of room. Mounting needs root; when it is
// refused, ok() is false and why() says so, for the test to skip.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& size = "64k");
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& str() const { return dir_; }
  // Fills the rest of the room with a file of its own; true when nothing more fits.
  bool Fill() const;

 private:
  TempDir base_;
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testing_support
