/*
 * Opens a host library at run time and hands out its functions by name, turning a failed load or
 * lookup into an error text that names the package to install.
 */
#include <dlfcn.h>

#include "machine/shared_library.h"

namespace machine {

SharedLibrary::SharedLibrary(const char* soname, const char* package)
    : soname_(soname), package_(package) {
  // Never closed: the functions stay in use until the process ends.
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = std::string(soname) + " cannot be loaded (" + (why ? why : "not found") +
             "); install the package " + package;
  }
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  void* address = ::dlsym(handle_, name);
  // The first error stays, so a later missing name does not replace it.
  if (!address && error_.empty())
    error_ = std::string(soname_) + " has no function " + name + "; install the package " +
             package_ + " of this distribution";
  return address;
}

}  // namespace machine
