// The handle services: open, create, close, read, write, seek, file times.
#include <cstdint>

#include "machine/dos/dos_kernel.h"
#include "machine/memory.h"
#include "machine/report/run_log.h"

namespace machine {

// Records kInvalidHandle itself, so callers just return their failure value on null. The range is
// tested before the handle indexes files_.
DosKernel::OpenFile* DosKernel::FileOf(int handle) {
  if (handle < kFirstFileHandle || handle >= kMaxHandles || !files_[handle]) {
    Fail(DosError::kInvalidHandle);
    return nullptr;
  }
  return files_[handle].get();
}

int DosKernel::FreeHandle() const {
  // Gives the lowest free handle; those below kFirstFileHandle are never handed out.
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h)
    if (!files_[h]) return h;
  return -1;
}

int DosKernel::Install(char letter, std::shared_ptr<Medium> medium,
                       std::unique_ptr<MediumFile> file, int access) {
  // The caller must have seen FreeHandle succeed, as Open and Create do before they touch the
  // disk; -1 would index outside files_.
  int h = FreeHandle();
  std::unique_ptr<OpenFile> f = freeFile_ ? std::move(freeFile_) : std::make_unique<OpenFile>();
  // Every field is set anew, because an entry reused from freeFile_ still has the letter, position
  // and access of its last file.
  f->letter = letter;
  f->medium = std::move(medium);
  f->file = std::move(file);
  f->pos = 0;
  f->access = access;
  files_[h] = std::move(f);
  return h;
}

int DosKernel::Open(std::string_view name, int mode) {
  // The sharing bits of DOS 3 mean nothing on a one-program machine.
  int access = mode & 0x07;
  // 0 reads, 1 writes and 2 does both. Mode 0x42 has access 2 once the sharing bits are gone; 3 to
  // 7 are refused.
  if (access > 2) return Failed(DosError::kInvalidAccess);
  ParsedPath p;
  if (!BeginPath(name, PathMode::kName, &p)) return -1;
  if (p.trailingSeparator) return Failed(DosError::kFileNotFound);
  if (FreeHandle() < 0) return Failed(DosError::kTooManyOpenFiles);
  std::unique_ptr<MediumFile> file;
  std::shared_ptr<Medium> medium;
  DosPath path;
  Status s = OnDrive(
      p.drive, access != 0,
      [&](Medium& m) {
        Status r = Resolve(m, p, &path);
        if (!r.ok()) return r;
        return m.OpenExisting(path, access != 0, &file);
      },
      nullptr, &medium);
  if (!Succeeded(s)) return -1;
  // Taken now because the next line moves medium away.
  int opened = medium->LogIndex();
  int h = Install(p.drive, std::move(medium), std::move(file), access);
  if (access != 0 && log_) log_->HandleOpened(h, p.drive, opened, std::move(path), false);
  return h;
}

int DosKernel::Create(std::string_view name, uint8_t attr) {
  ParsedPath p;
  if (!BeginPath(name, PathMode::kName, &p)) return -1;
  if (p.trailingSeparator) return Failed(DosError::kPathNotFound);
  // Checked before the medium is touched, so a full handle table leaves an existing file of that
  // name as it was.
  if (FreeHandle() < 0) return Failed(DosError::kTooManyOpenFiles);
  std::unique_ptr<MediumFile> file;
  std::shared_ptr<Medium> medium;
  DosPath path;
  Status s = OnDrive(
      p.drive, true,
      [&](Medium& m) {
        Status r = Resolve(m, p, &path);
        if (!r.ok()) return r;
        // An empty path is the root directory, which cannot be created as a file.
        if (path.empty()) return Status::Fail(DosError::kAccessDenied);
        DirEntry e;
        r = m.Stat(path, &e);
        // A hard error says nothing about whether the file exists, so it goes back to OnDrive
        // unchanged.
        if (r.hard()) return r;
        if (r.ok() && (e.attr & (kAttrDirectory | kAttrReadOnly)))
          return Status::Fail(DosError::kAccessDenied);
        // kFileNotFound is the normal case of a new file; another error, such as a missing
        // directory, ends the call.
        if (!r.ok() && r.error != DosError::kFileNotFound) return r;
        // Directory and volume bits in attr are dropped, so this call makes nothing but plain
        // files.
        uint8_t keep = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
        return m.Create(path, attr & keep, &file);
      },
      nullptr, &medium);
  if (!Succeeded(s)) return -1;
  int made = medium->LogIndex();
  // A created file is open for reading and writing, even when attr makes it read-only for later
  // opens.
  int h = Install(p.drive, std::move(medium), std::move(file), 2);
  if (log_) log_->HandleOpened(h, p.drive, made, std::move(path), true);
  return h;
}

bool DosKernel::Close(int handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return false;
  Status s;
  // Read now for the log entry below, which is written after the file object is gone.
  uint32_t size = f->file->Size();
  // Closing a written file updates its directory entry, so its disk must be there.
  if (f->access != 0)
    s = OnDrive(
        f->letter, true, [&](Medium&) { return f->file->Close(); }, f->medium.get());
  else
    s = f->file->Close();
  // The entry is kept for the next open: a copy opens and closes thousands.
  std::unique_ptr<OpenFile> done = std::move(files_[handle]);
  // The file goes before the medium, so that the medium is still held while its file is destroyed.
  // The handle is free by now even if closing failed, and a second Close gets kInvalidHandle.
  done->file.reset();
  done->medium.reset();
  freeFile_ = std::move(done);
  if (log_) log_->HandleClosed(handle, size);
  return Succeeded(s);
}

int32_t DosKernel::Read(int handle, uint8_t* dst, uint16_t count) {
  OpenFile* f = FileOf(handle);
  if (!f) return -1;
  if (f->access == 1) return Failed(DosError::kAccessDenied);
  Progress();
  uint32_t got = 0;
  Status s = OnDrive(
      f->letter, false, [&](Medium&) { return f->file->Read(f->pos, dst, count, &got); },
      f->medium.get());
  // The position moves only after a successful transfer, so a failed read can be repeated from the
  // same place.
  if (!Succeeded(s)) return -1;
  f->pos += got;
  // May be less than count. A count is at most 65535, so the result cannot be mistaken for the -1
  // of a failure.
  return int32_t(got);
}

int32_t DosKernel::Write(int handle, const uint8_t* src, uint16_t count) {
  OpenFile* f = FileOf(handle);
  if (!f) return -1;
  if (f->access == 0) return Failed(DosError::kAccessDenied);
  Progress();
  uint32_t put = 0;
  Status s = OnDrive(
      f->letter, true, [&](Medium&) { return f->file->Write(f->pos, src, count, &put); },
      f->medium.get());
  if (!Succeeded(s)) return -1;
  // A write of no bytes counts as a change, since in DOS it sets the file's length to the
  // position. Bytes asked for but none written, as on a full disk, are not logged.
  if ((put > 0 || count == 0) && log_) log_->HandleWritten(handle);
  f->pos += put;
  bytesWritten_ += put;
  return int32_t(put);
}

int32_t DosKernel::ReadFar(int handle, FarPtr buffer, uint16_t count) {
  // The whole range of count bytes is asked for before the handle is looked at, so a bad buffer is
  // reported ahead of a bad handle.
  uint8_t* p = memory_.At(buffer, count);
  if (!p) return Failed(DosError::kInvalidAccess);
  return Read(handle, p, count);
}

int32_t DosKernel::WriteFar(int handle, FarPtr buffer, uint16_t count) {
  const uint8_t* p = memory_.At(buffer, count);
  if (!p) return Failed(DosError::kInvalidAccess);
  return Write(handle, p, count);
}

int32_t DosKernel::Seek(int handle, int32_t offset, int origin) {
  OpenFile* f = FileOf(handle);
  if (!f) return -1;
  // 64 bits keep the sum exact: position 2147483647 plus 1 is 2147483648, which the range check
  // refuses instead of seeing it wrap.
  int64_t base;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = f->pos;
      break;
    case 2:
      // Offsets from the end are usually negative: -128 in a file of 1000 bytes gives position
      // 872.
      base = f->file->Size();
      break;
    default:
      return Failed(DosError::kInvalidFunction);
  }
  // A position before the start or beyond 2 GB would corrupt the next transfer.
  int64_t pos = base + offset;
  // A position past the end of the file is accepted up to the limit. On failure the old position
  // stays.
  if (pos < 0 || pos > INT32_MAX) return Failed(DosError::kInvalidFunction);
  f->pos = uint32_t(pos);
  return int32_t(pos);
}

bool DosKernel::GetFileTime(int handle, uint16_t* date, uint16_t* time) {
  OpenFile* f = FileOf(handle);
  if (!f) return false;
  Status s = OnDrive(
      f->letter, false, [&](Medium&) { return f->file->GetTime(date, time); }, f->medium.get());
  return Succeeded(s);
}

bool DosKernel::SetFileTime(int handle, uint16_t date, uint16_t time) {
  OpenFile* f = FileOf(handle);
  if (!f) return false;
  // Runs as a write on the file's own medium, whatever access the handle was opened with.
  Status s = OnDrive(
      f->letter, true, [&](Medium&) { return f->file->SetTime(date, time); }, f->medium.get());
  return Succeeded(s);
}

}  // namespace machine
