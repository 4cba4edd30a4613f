/*
 * Drives the machine's keyboard buffer directly and watches its effects through a test presenter
 * that counts beeps and waits.
 */
#include "machine/bios/keyboard.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace machine {
namespace {

using testing_support::TestMachine;

TEST(Keyboard, TheBufferHoldsFifteenKeysAndBeepsAtMore) {
  TestMachine t(MachineConfig{});
  Keyboard& kb = t.m().keyboard;
  // The sixteenth key finds the buffer full and is dropped with one beep. KeyWaiting then looks at
  // key 1 without removing it, so the reads still start at 1.
  for (uint16_t k = 1; k <= 16; ++k) kb.Type(k);
  EXPECT_EQ(t.presenter().beeps, 1);
  uint16_t first = 0;
  ASSERT_TRUE(kb.KeyWaiting(&first));
  EXPECT_EQ(first, 1);
  for (uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(kb.ReadKey(), k);
  EXPECT_FALSE(kb.KeyWaiting(&first));
}

TEST(Keyboard, CtrlBreakDropsTypeAheadAndLeavesAZeroKey) {
  TestMachine t(MachineConfig{});
  Keyboard& kb = t.m().keyboard;
  kb.Type(0x1E61);
  kb.Type(0x1C0D);
  kb.CtrlBreak();
  EXPECT_EQ(kb.ReadKey(), 0x0000);
  EXPECT_TRUE(kb.TakeBreak());
  EXPECT_FALSE(kb.TakeBreak());
  uint16_t k = 0;
  EXPECT_FALSE(kb.KeyWaiting(&k));
}

TEST(Keyboard, AReadOnAnEmptyBufferWaitsThroughThePresenter) {
  TestMachine t(MachineConfig{});
  t.Keys({0x4800});
  EXPECT_EQ(t.m().keyboard.ReadKey(), 0x4800);
  EXPECT_EQ(t.presenter().waits, 1);
  // The one queued key is used up, so this read ends with 75 and returns no key.
  EXPECT_EQ(t.Catch([&] { t.m().keyboard.ReadKey(); }), 75);
}

}  // namespace
}  // namespace machine
