#pragma once

// The installation script "tagfile" and its command list.

#include <cstdint>

#include "install/state.h"

enum ScriptKind : int16_t {
  kFileSpec = 0,
  kNewDisk = 1,
  kNextDisk = 2,
  kSubdir = 3,
  kSelect = 4,
  kCopyKmxs = 5,
};

// A line's media condition.
enum ScriptMedia : int16_t {
  kAnyMedia = 0,
  kRemovable = 1,  // @Removable
  kFixed = 2,      // @Fixed
};

struct ScriptCommand {
  ScriptCommand* next;
  int16_t kind;
  int16_t media;  // a ScriptMedia
  int16_t level;  // a CapacityClass: @Low, @High, @VeryHigh
  char* name;
  char* prompt;
};

void LoadScript();
void parse(ScriptCommand* cmd, char* line);
ScriptCommand* NewCmd(ScriptCommand* previous);
