#include "install/main_sequence.h"

int InstallerMain(int, char**) { return 0; }
