#pragma once

#include <cstdint>
#include <string>

namespace machine {

class Machine;

// The DOS kernel of the machine: drives and current directories, the handle
// table, directory searches, FCB volume-label services, the memory block, the
// interrupt hooks and termination. dos/ calls it for every INT 21h service.
class DosKernel {
 public:
  explicit DosKernel(Machine& machine);
  ~DosKernel();
  DosKernel(const DosKernel&) = delete;
  DosKernel& operator=(const DosKernel&) = delete;

  // Makes a DOS path ("A:\INSTALL") the current drive and directory at start.
  bool SetStartDirectory(const std::string& dosPath);

  // Bytes written through function 40h so far, for the status line.
  uint64_t BytesWritten() const { return bytesWritten_; }

 private:
  Machine& machine_;
  uint64_t bytesWritten_ = 0;
};

}  // namespace machine
