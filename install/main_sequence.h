#pragma once

// The program's entry under DOS: start-up, the run mode, and the steps of that mode.
int InstallerMain(int argc, char** argv);

// Decides the run mode from the program's path (cut in place) and sets
// sourceDir, freshInstall and destPath.
void FindSource(char* programPath);

// Records the BIOS equipment byte and the letter of the last floppy drive.
void ReadEquipment();
