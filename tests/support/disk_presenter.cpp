/*
 * Plays a queue of key and disk steps into the machine, one key per wait, after saving the screen.
 */
#include "support/disk_presenter.h"

#include <memory>

#include "machine/machine.h"

namespace testing_support {
namespace {

std::string Screen(machine::Machine& m) {
  const uint8_t* cells = m.video.Cells();
  int cols = m.video.Columns();
  std::string s;
  for (int row = 0; row < 25; ++row) {
    // A cell is a character byte followed by its attribute, so the even offsets hold the text.
    for (int c = 0; c < cols; ++c) s += char(cells[(row * cols + c) * 2]);
    s += '\n';
  }
  return s;
}

}  // namespace

void DiskPresenter::WaitForKey() {
  screens.push_back(Screen(machine_));
  // Disk steps ahead of the next key are all carried out in this wait; the key ends it.
  while (!steps_.empty()) {
    Step s = steps_.front();
    steps_.pop_front();
    if (s.drive) {
      machine_.drives.Insert(s.drive, s.index);
      continue;
    }
    machine_.keyboard.Type(s.key);
    return;
  }
  machine::Terminate(75);
}

void DiskPresenter::Key(uint16_t key) { steps_.push_back({key, 0, 0}); }

void DiskPresenter::Type(const std::string& text) {
  for (char c : text) Key(KeyFor(c));
}

void DiskPresenter::Insert(char drive, int index) { steps_.push_back({0, drive, index}); }

DiskPresenter* UseDiskSteps(TestMachine& tm) {
  auto p = std::make_unique<DiskPresenter>(tm.m());
  DiskPresenter* raw = p.get();
  // The machine takes ownership, so raw is valid only while this presenter stays attached.
  tm.m().Attach(std::move(p));
  return raw;
}

std::string ScreenBytes(TestMachine& tm) { return Screen(tm.m()); }

}  // namespace testing_support
