// Must not compile: installer code sees only the headers dos/ re-exports of the machine.
#include "machine/machine.h"
