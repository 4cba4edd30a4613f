#pragma once

// The write stage: everything staged goes to the destination, with new disks as due.

struct CopyFile;

void FlushCopies();
// The copy protocol for one file: stages it, and while the buffer fills
// before the file ends, writes the buffer out and stages the rest.
void CopyWholeFile(const char* path, int level);
CopyFile* ReleaseCopy(CopyFile* record);
