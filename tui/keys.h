#pragma once

// Keyboard input: type-ahead, filtered keys, Ctrl-C, choices and the line editor.

#include <cstdint>

#include "machine/key_codes.h"

using KeyCode = uint16_t;

using machine::kKeyAltH;
using machine::kKeyBackspace;
using machine::kKeyCtrlC;
using machine::kKeyCtrlEnd;
using machine::kKeyCtrlHome;
using machine::kKeyDel;
using machine::kKeyDown;
using machine::kKeyEnd;
using machine::kKeyEnter;
using machine::kKeyEsc;
using machine::kKeyHome;
using machine::kKeyIns;
using machine::kKeyLeft;
using machine::kKeyPgDn;
using machine::kKeyPgUp;
using machine::kKeyRight;
using machine::kKeyUp;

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
