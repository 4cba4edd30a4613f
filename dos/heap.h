#pragma once

#include <cstddef>

// The program's data heap: every record and text of the installer comes from it.
void* HeapAlloc(size_t size);  // zero-filled; null when the heap is exhausted
void HeapFree(void* block);
size_t HeapAvailable();  // bytes still available, for the out-of-memory message
// A heap copy of text, or null.
char* HeapStrDup(const char* text);
