#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "machine/media/medium.h"
#include "machine/media/status.h"

namespace machine {

// DOS keeps paths in 128-byte buffers and the current directory in 64 bytes
// (47h), each with its terminator; the directory part excludes "X:\".
inline constexpr size_t kMaxPathText = 127;
inline constexpr size_t kMaxCurrentDir = 63;

// A DOS path text taken apart, before the drive's current directory applies.
struct ParsedPath {
  char drive = 0;         // upper-case letter; the current drive when the text names none
  bool absolute = false;  // starts at the root
  // Upper-case names; "." and ".." stay as written until Resolve.
  std::vector<std::string> elements;
  std::string pattern;  // search mode: the last element, wildcards allowed
  bool trailingSeparator = false;
};

enum class PathMode {
  kName,     // the last element is a file or directory name
  kPattern,  // the last element is a search pattern, split off into pattern
};

// Splits text on '\' and '/', checks every element is a valid DOS name (the
// last may hold '*' and '?' in pattern mode) and upper-cases it. Failures as
// DOS gives them: kPathNotFound for a bad directory element or an overlong
// text, kFileNotFound for a bad last element, kInvalidDrive for a bad letter.
DosError ParseDosPath(std::string_view text, char currentDrive, PathMode mode, ParsedPath* out);

// The path from the root: cwd (unless absolute) followed by the elements, "."
// dropped and ".." going up, never above the root.
DosPath ResolveDosPath(const DosPath& cwd, const ParsedPath& parsed);

// "DIR\SUB" form, as 47h reports it.
std::string JoinDosPath(const DosPath& path);

// The characters of "X:\DIR\SUB\NAME" for the DOS length limit.
size_t DosPathLength(const DosPath& path);

// The FCB-style match of a search pattern against an 11-character FCB name
// (such as ".." or a volume label, which are no "NAME.EXT" names): '*' fills
// the rest of its field with '?', and '?' matches any character.
bool MatchesFcbName(std::string_view pattern, std::string_view fcb11);

}  // namespace machine
