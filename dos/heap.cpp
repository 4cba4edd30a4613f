/*
 * Passes heap calls to the current machine's heap, so a block must be released while the machine
 * it came from is current.
 */
#include "dos/heap.h"

#include <cstring>

#include "machine/machine.h"

void* HeapAlloc(size_t size) { return machine::Current().heap.Allocate(size); }

void HeapFree(void* block) { machine::Current().heap.Release(block); }

size_t HeapAvailable() { return machine::Current().heap.Available(); }

char* HeapStrDup(const char* text) {
  // Counts the terminator, which memcpy copies too.
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(HeapAlloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}
