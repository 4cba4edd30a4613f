// Compiles with the installer's include root: its own folders and the re-exported far pointer.
#include "copy/copy_buffer.h"
#include "dos/dos.h"
#include "install/state.h"
#include "machine/far_ptr.h"
#include "printers/catalogue.h"
#include "tui/video.h"
