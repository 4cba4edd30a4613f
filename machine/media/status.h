#pragma once

#include <cstdint>

namespace machine {

// DOS error codes as the handle and directory services report them.
enum class DosError : uint16_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
};

// INT 24h error codes, the low byte of DI when DOS calls the critical-error handler.
enum class Critical : uint8_t {
  kWriteProtected = 0,
  kUnknownUnit = 1,
  kNotReady = 2,
  kUnknownCommand = 3,
  kDataError = 4,
  kBadStructure = 5,
  kSeekError = 6,
  kUnknownMedia = 7,
  kSectorNotFound = 8,
  kOutOfPaper = 9,
  kWriteFault = 10,
  kReadFault = 11,
  kGeneralFailure = 12,
};

// What a medium operation came to: success, a DOS error the caller sees, or a
// hardware error that DOS first puts to the critical-error handler. A result
// nobody looks at is a lost failure, so one can be dropped only by saying so
// (Ignore).
struct [[nodiscard]] Status {
  DosError error = DosError::kNone;
  int critical = -1;  // a Critical code, or -1
  int hostErrno = 0;  // the host's errno behind a failure, when one was

  bool ok() const { return error == DosError::kNone && critical < 0; }
  bool hard() const { return critical >= 0; }
  static Status Ok() { return {}; }
  static Status Fail(DosError e) { return {e, -1, 0}; }
  static Status Hard(Critical c) { return {DosError::kNone, int(c), 0}; }
  Status WithErrno(int err) const {
    Status s = *this;
    s.hostErrno = err;
    return s;
  }
  // Drops the result where no one can be told of a failure, or it cannot matter.
  void Ignore() const {}
};

}  // namespace machine
