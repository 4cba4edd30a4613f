// Must not compile: the machine's include root holds none of the installer's folders.
#include "install/state.h"
