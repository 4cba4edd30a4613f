#pragma once

// The installation script "tagfile" and its command list.

#include <cstdint>

enum ScriptKind : int16_t {
  kFileSpec = 0,
  kNewDisk = 1,
  kNextDisk = 2,
  kSubdir = 3,
  kSelect = 4,
  kCopyKmxs = 5,
};

struct ScriptCommand {
  ScriptCommand* next;
  int16_t kind;
  int16_t media;  // 0 none, 1 @Removable, 2 @Fixed
  int16_t level;  // 0 none, 1 @Low, 2 @High, 3 @VeryHigh
  char* name;
  char* prompt;
};

void LoadScript();
void parse(ScriptCommand* cmd, char* line);
ScriptCommand* NewCmd(ScriptCommand* previous);
