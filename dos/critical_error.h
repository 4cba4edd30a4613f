#pragma once

#include <cstdint>

extern const char* const criticalMessages[13];

// The box the handler asks Retry or Abort in. The video layer draws it, above
// this one, so the installer registers it at start-up; without one the
// question is still answered from the keyboard, unseen.
struct CriticalBox {
  void (*open)();  // once, by InstallCriticalError
  // Saves the cells under the box and shows the text and, unless drive is 0
  // (an error of no disk), the drive: 'A' plus DOS's drive number.
  void (*show)(const char* text, int drive);
  void (*close)();  // the cells back and the start-up window current
};

void RegisterCriticalBox(const CriticalBox& box);
void InstallCriticalError();
uint8_t CriticalError(uint8_t ah, uint8_t al, uint16_t di);
