#include "install/script.h"

#include <cstring>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "dos/file_stream.h"
#include "dos/heap.h"
#include "install/abort.h"
#include "install/state.h"
#include "tui/text.h"

namespace {

constexpr int kLineSize = 80;

// The script is read as a DOS text-mode stream: a carriage return before a line
// feed is dropped and a Ctrl-Z ends the file, as the C library's text mode reads it.
thread_local FileStream script;

int GetChar() {
  int c = StreamGet(&script);
  // A read error would leave a script silently cut short: end the installation instead.
  if (script.failed) AbortInstall(kAccessDenied, scriptName);
  return c;
}

bool IsWhite(int c) { return c > 0 && std::strchr(" \t\n\v\f\r", c); }

// Reads up to the next line feed into line. A line longer than 79 characters
// keeps its first 79; the rest, up to its line feed, is read and discarded.
// False when no character stands before the line feed or the end.
bool ReadLine(char* line) {
  int n = 0;
  int c;
  while ((c = GetChar()) != kStreamEnd && c != '\n') {
    if (n < kLineSize - 1) line[n++] = char(c);
  }
  line[n] = '\0';
  return n > 0;
}

// Skips blanks, tabs, form feeds and line ends; the first other byte is kept
// for the next line.
void SkipWhite() {
  int c;
  while (IsWhite(c = GetChar())) {
  }
  StreamUnget(&script, c);
}

// The next blank-delimited token; the blank after it is cut to a zero.
char* NextToken(char** cursor) {
  char* p = *cursor;
  while (*p == ' ') ++p;
  if (*p == '\0') {
    *cursor = p;
    return nullptr;
  }
  char* token = p;
  while (*p && *p != ' ') ++p;
  if (*p) *p++ = '\0';
  *cursor = p;
  return token;
}

char* CopyText(const char* text, const char* tag) {
  char* copy = HeapStrDup(text);
  if (!copy) AbortInstall(kOutOfMemory, tag);
  return copy;
}

// @Next "Prompt" LABEL. Forms other than that one are read like this: blanks
// before the prompt are skipped; double quotes at its start are skipped and it
// runs to the next double quote or, without one, to the end of the line (no
// label then); a missing label is stored as eleven blanks, which no disk
// matches.
void ReadNext(ScriptCommand* cmd, char** cursor) {
  char* p = *cursor;
  while (*p == ' ') ++p;
  while (*p == '"') ++p;
  char* prompt = p;
  while (*p && *p != '"') ++p;
  if (*p) *p++ = '\0';
  *cursor = p;
  char* label = NextToken(cursor);

  cmd->prompt = CopyText(prompt, "parse.prompt|volume");
  cmd->name = static_cast<char*>(HeapAlloc(12));
  if (!cmd->name) AbortInstall(kOutOfMemory, "parse.prompt|volume");
  PadLabel(cmd->name, label ? label : "");
  cmd->name[11] = '\0';
}

struct Keyword {
  const char* word;
  int16_t ScriptCommand::*field;
  int16_t value;
};

const Keyword kKeywords[] = {
    {"@Removable", &ScriptCommand::media, kRemovable},
    {"@Fixed", &ScriptCommand::media, kFixed},
    {"@Low", &ScriptCommand::level, kLowClass},
    {"@High", &ScriptCommand::level, kHighClass},
    {"@VeryHigh", &ScriptCommand::level, kVeryHighClass},
    {"@NewDisk", &ScriptCommand::kind, kNewDisk},
    {"@Next", &ScriptCommand::kind, kNextDisk},
    {"@Subdir", &ScriptCommand::kind, kSubdir},
    {"@Select", &ScriptCommand::kind, kSelect},
    {"@CopyKmxs", &ScriptCommand::kind, kCopyKmxs},
};

}  // namespace

ScriptCommand* NewCmd(ScriptCommand* previous) {
  auto* cmd = static_cast<ScriptCommand*>(HeapAlloc(sizeof(ScriptCommand)));
  if (!cmd) AbortInstall(kOutOfMemory, "NewCmd");
  if (previous)
    previous->next = cmd;
  else
    scriptCommands = cmd;
  return cmd;
}

void parse(ScriptCommand* cmd, char* line) {
  char* cursor = line;
  cmd->media = kAnyMedia;
  cmd->level = kAnyClass;
  for (char* token = NextToken(&cursor); token; token = NextToken(&cursor)) {
    if (token[0] != '@') {
      cmd->kind = kFileSpec;
      cmd->name = CopyText(token, "parse.name_of_file");
      continue;
    }
    for (const Keyword& k : kKeywords) {
      if (!SameNoCase(token, k.word)) continue;
      cmd->*k.field = k.value;
      if (k.field == &ScriptCommand::kind && k.value == kNextDisk) ReadNext(cmd, &cursor);
      if (k.field == &ScriptCommand::kind && k.value == kSubdir) {
        // The next token is the name whatever it is, "@Fixed" included.
        char* subdir = NextToken(&cursor);
        cmd->name = subdir ? CopyText(subdir, "parse.subdir") : nullptr;
      }
      break;
    }
  }
}

void LoadScript() {
  int handle = DosOpen(scriptName, 0);
  // Found at start-up; if it has gone since, nothing can be installed.
  if (handle < 0) AbortInstall(kFileNotFound, scriptName);
  StreamOpen(&script, handle, true);

  char line[kLineSize];
  ScriptCommand* last = nullptr;
  for (;;) {
    if (!ReadLine(line)) break;
    SkipWhite();
    if (line[0] != '#') {
      last = NewCmd(last);
      parse(last, line);
    }
    if (script.ended) break;
  }
  DosClose(handle);
}
