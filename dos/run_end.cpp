#include "dos/run_end.h"

#include <cstring>
#include <string>

#include "machine/machine.h"

namespace {

// The texts come from the program's own buffers; none is longer than a line.
constexpr size_t kMaxMessage = 200;

}  // namespace

void NoteRunComplete() { machine::Current().log().Completed(); }

void NoteRunAborted(int errorClass, const char* message) {
  std::string text = message ? std::string(message, strnlen(message, kMaxMessage)) : std::string();
  machine::Current().log().Aborted(errorClass, text);
}
