#pragma once

// A machine whose drives hold in-memory disks: A: with a box of two floppies
// (B: its phantom) and a fixed disk C:, plus a recording INT 24h handler.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_medium.h"
#include "machine/machine.h"
#include "machine/media/dos_name.h"
#include "support/test_machine.h"

namespace testing_support {

struct CriticalCall {
  uint8_t ah, al;
  uint16_t di;
};

// What the installed INT 24h handler saw, and how it answers (abort when unset).
struct CriticalLog {
  std::vector<CriticalCall> calls;
  std::function<uint8_t(const CriticalCall&)> answer;
};

inline CriticalLog& Criticals() {
  static CriticalLog log;
  return log;
}

inline uint8_t RecordingCritical(uint8_t ah, uint8_t al, uint16_t di) {
  CriticalCall call{ah, al, di};
  Criticals().calls.push_back(call);
  return Criticals().answer ? Criticals().answer(call) : 2;
}

class KernelTest : public ::testing::Test {
 protected:
  KernelTest() { Build(machine::MachineConfig{}); }
  ~KernelTest() override { Criticals() = {}; }

  void Build(machine::MachineConfig config) {
    Criticals() = {};
    tm_.reset();
    tm_ = std::make_unique<TestMachine>(config);
    disk1 = std::make_shared<FakeMedium>();
    disk2 = std::make_shared<FakeMedium>();
    fixed = std::make_shared<FakeMedium>();
    disk1->geometry = {0xF0, 512, 1, 2847, 2000};
    fixed->geometry = {0xF8, 512, 64, 70000, 100000};
    machine::FloppyDrive a;
    a.box.push_back({machine::MediumArg{}, disk1});
    a.box.push_back({machine::MediumArg{}, disk2});
    a.inDrive = 0;
    m().drives.AddFloppy('A', std::move(a));
    m().drives.AddFixed('C', fixed);
    dos().SetCriticalVector(RecordingCritical);
  }

  machine::Machine& m() { return tm_->m(); }
  machine::DosKernel& dos() { return m().dos; }
  TestMachine& tm() { return *tm_; }
  void Insert(int index) { m().drives.Insert('A', index); }
  void Eject() { m().drives.Eject('A'); }
  std::string Cwd(int drive) {
    char buf[64] = {};
    EXPECT_TRUE(dos().GetCurrentDir(drive, buf));
    return buf;
  }
  // Opens, reads everything and closes; "<fail>" when the open fails.
  std::string Slurp(const std::string& name) {
    int h = dos().Open(name, 0);
    if (h < 0) return "<fail>";
    std::string out;
    uint8_t buf[256];
    int32_t n;
    while ((n = dos().Read(h, buf, sizeof buf)) > 0) out.append(reinterpret_cast<char*>(buf), n);
    dos().Close(h);
    return out;
  }

  std::shared_ptr<FakeMedium> disk1, disk2, fixed;

 private:
  std::unique_ptr<TestMachine> tm_;
};

}  // namespace testing_support
