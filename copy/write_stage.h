#pragma once

// The write stage: everything staged goes to the destination, with new disks as due.

struct CopyFile;

void FlushCopies();
CopyFile* ReleaseCopy(CopyFile* record);
