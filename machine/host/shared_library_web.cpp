#include "machine/shared_library.h"

namespace machine {

// A page loads no library of the host's, and the module's own loader ends the
// run where it cannot find one: every request is refused with a reason here,
// and the caller names what needs it.
SharedLibrary::SharedLibrary(const char* soname, const char* package)
    : soname_(soname), package_(package) {
  error_ = std::string(soname_) + " (" + package_ +
           ") is a host library, which the web build does not load";
}

void* SharedLibrary::Symbol(const char*) { return handle_; }

}  // namespace machine
