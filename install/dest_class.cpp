/*
 * Sorts a drive into a destination class by its media byte; bytes not listed count as the low
 * class.
 */
#include "install/dest_class.h"

#include "dos/disk_id.h"
#include "install/state.h"

void SetDestClass(char drive) {
  switch (GetMediaClass(drive)) {
    case 0xF0:
    case 0xF8:
      destClass = kVeryHighClass;
      break;
    case 0x35:
    case 0xF9:
      destClass = kHighClass;
      break;
    default:
      destClass = kLowClass;
      break;
  }
  destClassKnown = 1;
}
