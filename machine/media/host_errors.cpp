/*
 * Turns the errno of a failed host call into the outcome DOS sees, either an ordinary error code
 * or a critical error. HostError is the way in: it has Translate choose the outcome, from the
 * errno alone or together with the operation, and attaches the errno to the result.
 */
#include "machine/media/host_errors.h"

#include <cerrno>

namespace machine {

namespace {

Status Translate(int err, HostOp op) {
  switch (err) {
    // A name being created need not exist yet, so here ENOENT means that a directory it goes in is
    // missing.
    case ENOENT:
      return Status::Fail(op == HostOp::kCreate ? DosError::kPathNotFound
                                                : DosError::kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
      return Status::Fail(DosError::kPathNotFound);
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ELOOP:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return Status::Fail(DosError::kAccessDenied);
    case ENOSPC:
    case EDQUOT:
      // DOS refuses a file or directory it has no room for with "access denied".
      if (op == HostOp::kWrite) return Status::Hard(Critical::kWriteFault);
      return Status::Fail(DosError::kAccessDenied);
    case EROFS:
      return Status::Hard(Critical::kWriteProtected);
    case EMFILE:
    case ENFILE:
      return Status::Fail(DosError::kTooManyOpenFiles);
    case ENOMEM:
      return Status::Fail(DosError::kInsufficientMemory);
    case EBADF:
      return Status::Fail(DosError::kInvalidHandle);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return Status::Hard(Critical::kNotReady);
    default:
      break;
  }
  // An errno without a case above, such as EIO, is judged by the operation alone.
  if (op == HostOp::kRead) return Status::Hard(Critical::kReadFault);
  if (op == HostOp::kWrite) return Status::Hard(Critical::kWriteFault);
  return Status::Hard(Critical::kGeneralFailure);
}

}  // namespace

Status HostError(int err, HostOp op) { return Translate(err, op).WithErrno(err); }

}  // namespace machine
