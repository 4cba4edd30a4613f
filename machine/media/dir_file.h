#pragma once

#include <cstdint>
#include <memory>

#include "machine/media/dir_space.h"
#include "machine/media/host_dir.h"
#include "machine/media/medium.h"

namespace machine {

// What the open handles of one host file share: its size as DOS sees it.
struct FileState {
  uint64_t size = 0;
};

// An open file of a directory medium: one host descriptor, moved with
// pread/pwrite at the positions DOS asks for.
class DirFile final : public MediumFile {
 public:
  // space is null on a fixed disk; writeProtected refuses SetTime.
  DirFile(UniqueFd fd, bool forWrite, bool writeProtected, std::shared_ptr<FileState> state,
          std::shared_ptr<DirSpace> space);
  ~DirFile() override;
  DirFile(const DirFile&) = delete;
  DirFile& operator=(const DirFile&) = delete;

  Status Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) override;
  Status Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) override;
  uint32_t Size() override;
  Status GetTime(uint16_t* date, uint16_t* time) override;
  Status SetTime(uint16_t date, uint16_t time) override;
  Status Close() override;

 private:
  void Resized(uint64_t newSize);

  UniqueFd fd_;
  bool forWrite_;
  bool writeProtected_;
  std::shared_ptr<FileState> state_;
  std::shared_ptr<DirSpace> space_;
  bool timeSet_ = false;
  uint16_t date_ = 0;
  uint16_t time_ = 0;
};

}  // namespace machine
