#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/media/status.h"

namespace machine {

// The bytes of a disk: an image file, or a buffer in memory for tests. The FAT
// code reads and writes whole sectors through it; offsets are bytes.
class SectorDevice {
 public:
  virtual ~SectorDevice() = default;
  // Bytes present now; reads past them fail as a missing sector would.
  virtual uint64_t Size() const = 0;
  virtual bool WriteProtected() const = 0;
  // All len bytes or an error: past the end "Sector not found".
  virtual Status Read(uint64_t offset, uint8_t* dst, size_t len) = 0;
  // Reaches the backing store before it returns; may extend it.
  virtual Status Write(uint64_t offset, const uint8_t* src, size_t len) = 0;
};

// A disk in memory. FreezeAfter(n) lets n more writes through and silently
// drops the rest, which leaves the bytes a crash at that point would leave.
class MemoryDevice : public SectorDevice {
 public:
  explicit MemoryDevice(std::vector<uint8_t> bytes, bool writeProtected = false)
      : bytes_(std::move(bytes)), writeProtected_(writeProtected) {}

  uint64_t Size() const override { return bytes_.size(); }
  bool WriteProtected() const override { return writeProtected_; }
  Status Read(uint64_t offset, uint8_t* dst, size_t len) override;
  Status Write(uint64_t offset, const uint8_t* src, size_t len) override;

  void FreezeAfter(int writes) { writesLeft_ = writes; }
  int writes() const { return writes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  bool writeProtected_;
  int writesLeft_ = -1;
  int writes_ = 0;
};

// An image file. It is opened read-only and reopened for writing only at the
// first write, so an image that is only read keeps its bytes and its mtime.
class FileDevice : public SectorDevice {
 public:
  // readOnly: never opened for writing; writes raise "Write-protected disk",
  // as they do on a file without any write permission.
  static std::unique_ptr<FileDevice> Open(const std::string& path, bool readOnly,
                                          std::string* error);
  ~FileDevice() override;

  uint64_t Size() const override { return size_; }
  bool WriteProtected() const override { return writeProtected_; }
  Status Read(uint64_t offset, uint8_t* dst, size_t len) override;
  Status Write(uint64_t offset, const uint8_t* src, size_t len) override;

 private:
  FileDevice(std::string path, int fd, uint64_t size, bool writeProtected);
  Status OpenForWriting();

  std::string path_;
  int fd_;
  uint64_t size_;
  bool writeProtected_;
  bool writable_ = false;
};

// A run of another device's bytes, as a partition of a hard disk is: reads
// and writes stay inside it.
class PartitionDevice : public SectorDevice {
 public:
  PartitionDevice(std::unique_ptr<SectorDevice> disk, uint64_t base, uint64_t length)
      : disk_(std::move(disk)), base_(base), length_(length) {}

  uint64_t Size() const override;
  bool WriteProtected() const override { return disk_->WriteProtected(); }
  Status Read(uint64_t offset, uint8_t* dst, size_t len) override;
  Status Write(uint64_t offset, const uint8_t* src, size_t len) override;

 private:
  bool Inside(uint64_t offset, size_t len) const {
    return offset <= length_ && len <= length_ - offset;
  }

  std::unique_ptr<SectorDevice> disk_;
  uint64_t base_;
  uint64_t length_;
};

}  // namespace machine
