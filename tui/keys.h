#pragma once

// Keyboard input: type-ahead, filtered keys, Ctrl-C, choices and the line editor.

#include <cstdint>

using KeyCode = uint16_t;

enum : KeyCode {
  kKeyEnter = 0x1C0D,
  kKeyEsc = 0x011B,
  kKeyBackspace = 0x0E08,
  kKeyCtrlC = 0x2E03,
  kKeyAltH = 0x2300,
  kKeyLeft = 0x4B00,
  kKeyRight = 0x4D00,
  kKeyUp = 0x4800,
  kKeyDown = 0x5000,
  kKeyHome = 0x4700,
  kKeyEnd = 0x4F00,
  kKeyPgUp = 0x4900,
  kKeyPgDn = 0x5100,
  kKeyIns = 0x5200,
  kKeyDel = 0x5300,
  kKeyCtrlEnd = 0x7500,
  kKeyCtrlHome = 0x7700,
};

using HelpFunction = void (*)();

void FlushKeys();
KeyCode ReadKey(const char* filter);
KeyCode GetKey(const char* filter);
KeyCode GetChoice(const char* choices, HelpFunction help);
KeyCode InputLine(char* buffer, int width);
KeyCode EditLine(char* buffer, int width, int capacity, const char* filter);

// Reads keys with filter until Enter; Ctrl-C aborts.
void ReadUntilEnter(const char* filter);
// The wait for Enter of a step: the cursor shown, type-ahead discarded, keys
// read until Enter, the cursor hidden again.
void WaitForEnter();
// The answer to a question ending in "(Y/N):": only Y or N, in either case, is
// accepted; true for Y.
bool AnswerYesNo();
