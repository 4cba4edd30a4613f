#pragma once

// The two ends of the program: an abort with an error class, and completion.

enum ErrorClass {
  kUserAbort = 0,
  kOutOfMemory = 2,
  kAccessDenied = 3,
  kDiskFull = 4,
  kFileNotFound = 5,
};

[[noreturn]] void AbortInstall(int errorClass, const char* text);
[[noreturn]] void FinishInstall();
[[noreturn]] void CtrlCHandler();
