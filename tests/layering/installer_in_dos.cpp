// Must not compile: the DOS layer sees the machine and itself, nothing of the installer above.
#include "tui/video.h"
