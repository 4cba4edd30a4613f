// Placeholder until the kernel lands: lets the tree link.
#include "machine/dos/dos_kernel.h"

namespace machine {

DosKernel::DosKernel(Machine& machine) : machine_(machine) {}
DosKernel::~DosKernel() = default;
bool DosKernel::SetStartDirectory(const std::string&) { return true; }

}  // namespace machine
