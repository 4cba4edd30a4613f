#pragma once

// The installer tells the machine which disk its prompt now waits for: the
// status line names it, and a machine that changes disks itself puts it in.

// What a prompt waits for.
enum : int {
  kWaitNone = 0,      // the prompt is satisfied; no disk is wanted
  kWaitLabel = 1,     // label: the disk's 11-character volume label
  kWaitNewDisk = 2,   // a new disk: its root holds nothing but perhaps a label
  kWaitCopyDisk = 3,  // the previous copy disk; label: the source disk's label, refused
  kWaitFile = 4,      // label: a DOS path ("A:\TARN3\readme") of a file the disk holds
};

// drive: the upper-case letter the prompt names; shownName: the disk as the
// prompt calls it ("Printer Disk"). label and shownName may be null.
void AnnounceDisk(char drive, int kind, const char* label, const char* shownName);
