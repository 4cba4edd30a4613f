#include <gtest/gtest.h>

#include <stdexcept>

#include "machine/machine.h"

namespace {

// A call into the machine with none running is the caller's fault, reported
// as an internal error rather than a null dereference.
TEST(CurrentMachine, NoneRunningThrows) {
  machine::SetCurrent(nullptr);
  EXPECT_THROW(machine::Current(), std::logic_error);
}

}  // namespace
